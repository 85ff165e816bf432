#pragma once
// A temporary run folder on disk and a loader with recording hooks.

#include "loadhooks.h"
#include "rundata.h"
#include "runloader.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace runscope::test {

class RunFolderTest : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &bytes) { return writeFile(dir.path(), name, bytes); }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    // Loads the folder as the graph window does.
    void load(PromptAnswer answer = PromptAnswer::Ok, bool expert = false)
    {
        hooks.script.okByDefault = answer == PromptAnswer::Ok;
        hooks.expert = expert;
        RunLoader(run, hooks).LoadRun(dir.path());
    }
    RunLoader loader() { return RunLoader(run, hooks); }
    std::vector<double> values(int channel) const
    {
        std::vector<double> v;
        for (const SampleData &s : run.samples(channel))
            v.push_back(s.value);
        return v;
    }
    std::vector<int> seconds(int channel) const
    {
        std::vector<int> v;
        for (const SampleData &s : run.samples(channel))
            v.push_back(s.seconds);
        return v;
    }

    QTemporaryDir dir;
    RunData run;
    RecordingLoadHooks hooks;
};

// A pump log line: date, time, then the columns joined by tabs.
inline QByteArray pumpLine(const char *time, std::initializer_list<const char *> columns)
{
    QByteArray line = QByteArray("2024-03-05 ") + time;
    for (const char *c : columns)
        line += QByteArray("\t") + c;
    return line + "\r\n";
}

} // namespace runscope::test
