// The line an empty run shows on its grid: which runs get it and which text.
#include "graph/render/nodataline.h"

#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {
struct NoDataCase {
    const char *name;
    std::vector<std::pair<const char *, const char *>> files; // name, content
    bool samples;                                             // the run holds a sample
    const char *expected;
};
} // namespace

TEST(NoDataLine, NamesWhyARunHoldsNothing)
{
    const NoDataCase cases[] = {
        {"EmptyFolder", {}, false, kNoRunLog},
        {"OtherFilesOnly", {{"notes.txt", "x"}, {"method.xml", "<a/>"}}, false, kNoRunLog},
        {"EmptyPumpLog", {{"Pump A.txt", ""}}, false, kNoSamples},
        {"LogWithSamples", {{"Pump A.txt", "x"}}, true, ""},
    };
    for (const NoDataCase &c : cases) {
        QTemporaryDir dir;
        for (const auto &[file, content] : c.files)
            writeFile(dir.path(), QString::fromLatin1(file), QByteArray(content));
        RunData run;
        run.runFolder = dir.path();
        run.ensureAllSlots();
        if (c.samples)
            run.sampleListForWriting(chPumpAPressure).push_back(SampleData{1.0, 0, 0});
        EXPECT_EQ(NoDataLine(run), QString::fromLatin1(c.expected)) << c.name;
    }
    RunData missing; // a folder that is gone
    missing.runFolder = QStringLiteral("/nonexistent/run");
    EXPECT_EQ(NoDataLine(missing), QString::fromLatin1(kNoRunLog));
}
