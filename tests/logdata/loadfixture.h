#pragma once
// A temporary run folder on disk and a loader with recording hooks; helpers for what the
// parsers give.

#include "logdata/loadhooks.h"
#include "logdata/logparsers.h"
#include "logdata/rundata.h"
#include "logdata/runloader.h"
#include "logtext.h"
#include "testfiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    std::vector<double> values(int channel) const;
    std::vector<int> seconds(int channel) const;

    QTemporaryDir dir;
    RunData run;
    RecordingLoadHooks hooks;
};

inline std::vector<double> valuesOf(const SampleList &list)
{
    std::vector<double> v;
    for (const SampleData &s : list)
        v.push_back(s.value);
    return v;
}
inline std::vector<int> secondsOf(const SampleList &list)
{
    std::vector<int> v;
    for (const SampleData &s : list)
        v.push_back(s.seconds);
    return v;
}
// Equal values, NaN equal to NaN (a gap).
inline bool sameValues(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}
inline const double NaN = std::nan("");

// The error a parser reports as "line: message", or "" when it read to the end.
inline QString errorOf(const ParseOutcome &outcome)
{
    return outcome.error ? QString::number(outcome.error->line) + QStringLiteral(": ") + outcome.error->message
                         : QString();
}

inline std::string_view asText(const QByteArray &text)
{
    return std::string_view(text.constData(), static_cast<std::size_t>(text.size()));
}

// A pump log line: date, time, then the columns joined by tabs.
inline std::vector<double> RunFolderTest::values(int channel) const
{
    return valuesOf(run.samples(channel));
}
inline std::vector<int> RunFolderTest::seconds(int channel) const
{
    return secondsOf(run.samples(channel));
}

} // namespace runscope::test
