// Generated runs load through the real loader as the generator promises: one sample per
// line, damaged values as gaps without a prompt, the missing seconds in the run hint, one
// activity per quoted job name.

#include "logdata/loadhooks.h"
#include "logdata/rundata.h"
#include "logdata/runloader.h"
#include "rungenerator.h"
#include "testfiles.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;
using namespace runscope::rungen;

namespace {

// load() hands this out through a unique_ptr, so the run and the recording hooks the loader filled
// reach the test without being copied or moved.
struct Loaded {
    RunData run;
    RecordingLoadHooks hooks;
};

std::unique_ptr<Loaded> load(const QString &folder)
{
    auto loaded = std::make_unique<Loaded>();
    // Loads through the recording hooks. The tests then read the hooks' script warnings, hint and
    // captions, so any prompt or warning the loader raised shows up there.
    RunLoader(loaded->run, loaded->hooks).LoadRun(folder);
    return loaded;
}

int quotedJobStarts(const QString &commandLog)
{
    const QString text = QString::fromLatin1(test::readFile(commandLog));
    // Matches one or more quoted names after "Starting job", each one optionally followed by a
    // space, so a line that starts two jobs at once is captured whole.
    const QRegularExpression start(QStringLiteral("Starting job ((?:'[^']*' ?)+)"));
    int n = 0;
    for (auto m = start.globalMatch(text); m.hasNext();)
        n += static_cast<int>(m.next().captured(1).count(QLatin1Char('\''))) / 2;
    return n;
}

} // namespace

TEST(GeneratedRunLoading, LegacyRunLoadsWholeWithGapsAndTheMissingSecondsInTheHint)
{
    QTemporaryDir dir;
    RunOptions opts;
    opts.durationSeconds = 600;
    opts.seed = 9;
    opts.missingSeconds = 30;
    opts.damagedValues = 20;
    opts.overlappingJobs = true;
    const GeneratedRun generated = generateRun(opts, dir.path());
    const auto loaded = load(dir.path());
    const RunData &run = loaded->run;

    EXPECT_TRUE(run.dataLoaded);
    EXPECT_TRUE(loaded->hooks.script.warnings.isEmpty())
        << loaded->hooks.script.warnings.join(QLatin1Char('|')).toStdString();
    // The missing seconds lie away from the edges, so the first and last stamps are still written
    // and span offsets 0 to 599.
    EXPECT_EQ(run.totalSeconds, 599);
    int nan = 0;
    // Each filled channel holds one sample per line written, 600 - 30 = 570. Damaged fields load
    // as NaN samples rather than being dropped, so the NaNs are counted across all filled
    // channels.
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}) {
        ASSERT_EQ(run.samples(c).size(), 570u) << c;
        for (const SampleData &s : run.samples(c))
            nan += std::isnan(s.value);
    }
    EXPECT_EQ(nan, generated.damagedValues);
    // Channels 10 to 12 get nothing from this run's files and stay empty.
    for (int c : {10, 11, 12})
        EXPECT_TRUE(run.samples(c).empty());
    // 30 of about 594 examined seconds are missing.
    EXPECT_EQ(run.missingPercent, 5);
    EXPECT_EQ(loaded->hooks.hint, QStringLiteral("Show graphs (Missing 5 % data)"));
    // One activity per quoted name: a start line naming two jobs must give two activities.
    EXPECT_EQ(run.activities().size(),
              static_cast<std::size_t>(quotedJobStarts(dir.filePath(QStringLiteral("commandLog.txt")))));
    // No autosamplerQuantity is set here, and the caption must name a load in N.
    EXPECT_EQ(loaded->hooks.captions.at(chAutosampler), QStringLiteral("Autosampler load [N]"));
}

TEST(GeneratedRunLoading, EveryVariantLoadsWithoutPromptAcrossMidnight)
{
    struct Case {
        const char *label;
        FileSet set;
        SamplePump sample;
        std::vector<int> filled;
    };
    const std::vector<Case> cases = {
        {"Pump A2", FileSet::Legacy, SamplePump::PumpA2, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14}},
        {"temperature log", FileSet::Legacy, SamplePump::Temperature, {0, 1, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14}},
        {"new set", FileSet::New, SamplePump::PumpS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"both sets", FileSet::Both, SamplePump::PumpS, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        RunOptions opts;
        opts.durationSeconds = 300;
        // Starts at 23:58:00 and runs 300 seconds to 00:02:59, so loading must join the two days
        // without raising a prompt.
        opts.startSecondOfDay = 23 * 3600 + 58 * 60;
        opts.fileSet = c.set;
        opts.samplePump = c.sample;
        opts.autosamplerQuantity = AutosamplerQuantity::Temperature;
        generateRun(opts, dir.path());
        const auto loaded = load(dir.path());
        EXPECT_TRUE(loaded->hooks.script.warnings.isEmpty())
            << loaded->hooks.script.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(loaded->run.totalSeconds, 299);
        // Each channel is either full, with 300 samples because nothing is missing or damaged, or
        // empty. The case's filled list says which.
        for (int ch = 0; ch < kChannelCount; ++ch) {
            const bool filled = std::find(c.filled.begin(), c.filled.end(), ch) != c.filled.end();
            EXPECT_EQ(loaded->run.samples(ch).size(), filled ? 300u : 0u) << ch;
        }
        // The new file set writes no commandLog.txt, so activities are required only from the
        // other sets.
        if (c.set != FileSet::New) {
            EXPECT_FALSE(loaded->run.activities().empty());
        }
    }
}
