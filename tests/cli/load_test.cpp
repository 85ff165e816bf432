// runscope-cli load: the run loaded as the graph window loads it, printed as one JSON object
// with its keys in a fixed order and NaN as null.
#include "clirun.h"
#include "logdata/channels.h"
#include "logtext.h"
#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// JSON object keys are strings, so captions and sources are looked up by the channel number's
// decimal text; channel 7, for example, becomes "7".
QString key(int channel)
{
    return QString::number(channel);
}

// Where each key starts in the printed text; fails unless they come in this order.
void expectKeysInOrder(const QByteArray &out, const QStringList &keys)
{
    // indexOf gives -1 for an absent key, and -1 is never greater than last, so a missing key
    // fails as well as one out of order.
    qsizetype last = -1;
    for (const QString &k : keys) {
        // The pattern includes the quotes and the colon, so it matches a key and not the same word
        // used as a value.
        const qsizetype at = out.indexOf("\"" + k.toLatin1() + "\":");
        EXPECT_GT(at, last) << k.toStdString();
        last = at;
    }
}

// load prints these head keys in this order both with and without --summary. The tests append the
// tail that differs: series and activities, or counts and activityCount.
const QStringList kHeadKeys = {"dataLoaded", "timeBase", "totalSeconds", "missingPercent", "yRangeLow",
                               "yRangeHigh", "hint",     "textColor",    "captions",       "sources",
                               "status",     "prompts",  "messages"};

class CliLoad : public ::testing::Test {
protected:
    // Files go straight into the fixture's folder, which is also the run folder handed to load.
    QString write(const QString &name, const QByteArray &bytes) { return writeFile(dir.path(), name, bytes); }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }
    // Pump A with a damaged pressure in its last second, and one autosampler sample.
    void writePumpAAndAutosampler()
    {
        // pumpLog(3) plus one hand-written line gives four pressure samples; the "n/a" at 10:00:03
        // is the damaged value that must print as null.
        write("Pump A.txt", pumpLog(3) + pumpLine("10:00:03.000", {"1", "n/a", "1", ""}));
        // A one-column header "load [N]" and a single sample of 5 at 10:00:00; the caption test
        // reads this back as "Autosampler load [N]".
        write("Autosampler.txt", "date time\tload [N]\r\n" + pumpLine("10:00:00.000", {"5"}));
    }
    CliResult load(const QStringList &options = {})
    {
        // The run folder always comes first and the options after it. A failed exit is reported,
        // but the result is returned so the caller can still inspect it.
        const CliResult r = runCli(QStringList{"load", dir.path()} + options);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        return r;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(CliLoad, PrintsTheRunAsJson)
{
    writePumpAAndAutosampler();
    const CliResult r = load();
    expectKeysInOrder(r.out, kHeadKeys + QStringList{"series", "activities"});
    const QJsonObject json = QJsonDocument::fromJson(r.out).object();
    // Logs starting at 10:00:00 give a time base of 36000, which is 10 × 3600 seconds.
    EXPECT_EQ(json["timeBase"].toInt(), 36000);
    EXPECT_EQ(json["captions"].toObject()[key(chAutosampler)].toString(), QStringLiteral("Autosampler load [N]"));
    EXPECT_EQ(json["sources"].toObject()[key(chPumpAPressure)].toString(), path("Pump A.txt"));
    EXPECT_FALSE(json["sources"].toObject().contains(key(chNone)));
    const QJsonArray series = json["series"].toArray();
    ASSERT_EQ(series.size(), kChannelCount);
    // The fourth pressure point, at second 3, carries null in its last element, because the n/a
    // value was read as NaN.
    EXPECT_EQ(series[chPumpAPressure].toArray()[3].toArray(), (QJsonArray{3, 0, QJsonValue::Null}));
    EXPECT_EQ(series[chAutosampler].toArray()[0].toArray(), (QJsonArray{0, 0, 5}));
    // No command log exists here, so the activities channel stays empty.
    EXPECT_EQ(series[chActivities].toArray().size(), 0);
}

TEST_F(CliLoad, SummaryCountsInsteadOfSeriesAndActivities)
{
    writePumpAAndAutosampler();
    // One command log line starting a job yields exactly one activity, which the summary counts
    // below.
    write("commandLog.txt", "2024-03-05 10:00:01 Starting job 'J' go\r\n");
    const CliResult full = load();
    // Two separate runs of the program over the same folder, so the head keys can be compared
    // value by value.
    const CliResult summary = load({"--summary"});
    expectKeysInOrder(summary.out, kHeadKeys + QStringList{"counts", "activityCount"});
    const QJsonObject f = QJsonDocument::fromJson(full.out).object();
    const QJsonObject s = QJsonDocument::fromJson(summary.out).object();
    EXPECT_FALSE(s.contains(QStringLiteral("series")));
    EXPECT_FALSE(s.contains(QStringLiteral("activities")));
    for (const QString &k : kHeadKeys)
        EXPECT_EQ(s[k], f[k]) << k.toStdString();
    const QJsonArray series = f["series"].toArray();
    const QJsonArray counts = s["counts"].toArray();
    ASSERT_EQ(counts.size(), kChannelCount);
    for (int ch = 0; ch < kChannelCount; ++ch)
        EXPECT_EQ(counts[ch].toInt(), series[ch].toArray().size()) << ch;
    EXPECT_EQ(counts[chPumpAPressure].toInt(), 4);
    EXPECT_EQ(counts[chAutosampler].toInt(), 1);
    EXPECT_EQ(s["activityCount"].toInt(), f["activities"].toArray().size());
    EXPECT_EQ(s["activityCount"].toInt(), 1);
}

TEST_F(CliLoad, OlderFileSetPrintsNullSeries)
{
    // Only an old-style file name is present, so nothing loads and the single message names the
    // format.
    write("pressure_a.txt", "10:00:00.000\t1\n");
    for (const QString &option : {QString(), QStringLiteral("--summary")}) {
        SCOPED_TRACE(option.toStdString());
        const QJsonObject json =
            QJsonDocument::fromJson(load(option.isEmpty() ? QStringList{} : QStringList{option}).out).object();
        EXPECT_FALSE(json["dataLoaded"].toBool(true));
        EXPECT_EQ(json["messages"].toArray(), QJsonArray{"Borland format not supported!"});
        // When nothing loaded, series (or counts with --summary) is null rather than an empty
        // array.
        EXPECT_TRUE(json[option.isEmpty() ? QStringLiteral("series") : QStringLiteral("counts")].isNull());
    }
}

// The load error prompt answered as --on-error says: ok goes on with the next reader,
// cancel empties every series.
TEST_F(CliLoad, OnErrorAnswersTheLoadErrorPrompt)
{
    // The second line's time "xx:00:01.000" cannot be read, so the load error prompt appears
    // exactly once.
    write("Pump A.txt", "date time\tflow\tpressure\r\n" + pumpLine("10:00:00.000", {"1", "1"}) +
                            pumpLine("xx:00:01.000", {"1", "1"}));
    write("Pump B.txt", pumpLog(30));
    // Pump B's 30 samples survive the prompt unless it is cancelled; without --on-error the
    // outcome matches ok.
    const struct {
        QStringList options;
        int pumpBSamples;
    } cases[] = {{{}, 30}, {{"--on-error", "ok"}, 30}, {{"--on-error", "cancel"}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const QJsonObject json = QJsonDocument::fromJson(load(c.options + QStringList{"--summary"}).out).object();
        EXPECT_EQ(json["prompts"].toArray().size(), 1);
        EXPECT_TRUE(json["prompts"].toArray()[0].toString().startsWith("Error during data load:\n"));
        EXPECT_EQ(json["counts"].toArray()[chPumpBPressure].toInt(), c.pumpBSamples);
        // Whatever the answer, the last status line is "Ready.".
        EXPECT_EQ(json["status"].toArray().last().toString(), QStringLiteral("Ready."));
    }
}

class CliLoadUsage : public ::testing::TestWithParam<UsageCase> {};

// A named pipe among the logs would block a read for ever: it counts as a missing log, for
// the loader, the pages and opening alike.
TEST_F(CliLoad, NamedPipesAreNoLogs)
{
    write("Pump A.txt", pumpLog(5));
    // mkfifo creates named pipes under three log names; mode 0600 lets only the owner open them.
    for (const char *pipe : {"Pump B.txt", "commandLog.txt", "Autosampler.txt"})
        ASSERT_EQ(mkfifo(QFile::encodeName(path(QString::fromLatin1(pipe))).constData(), 0600), 0) << pipe;
    const QJsonObject o = QJsonDocument::fromJson(load({"--summary"}).out).object();
    EXPECT_TRUE(o["dataLoaded"].toBool());
    EXPECT_EQ(o["counts"].toArray()[chPumpAPressure].toInt(), 5);
    // Pump B's pipe reads as absent: no samples and no error prompt, while Pump A still loads its
    // 5.
    EXPECT_EQ(o["counts"].toArray()[chPumpBPressure].toInt(), 0);
    EXPECT_TRUE(o["prompts"].toArray().isEmpty());

    QTemporaryDir out;
    const CliResult page = runCli({"page", "commandlog", dir.path(), "--out", out.path()});
    // The command log page reports its pipe as a file not found.
    EXPECT_EQ(page.lines(), QStringList({"Command Log could not open! File not found!"}));

    ASSERT_EQ(mkfifo(QFile::encodeName(path("runs.zip")).constData(), 0600), 0);
    // A pipe named like an archive opens to an empty tree, with exit code 0, yet it still enters
    // the recently used list.
    const CliResult open = runCli({"open", path("runs.zip"), "--temp", out.path() + "/temp"});
    EXPECT_EQ(open.exitCode, 0);
    const QJsonObject opened = QJsonDocument::fromJson(open.out).object();
    EXPECT_TRUE(opened["tree"].toArray().isEmpty());
    EXPECT_EQ(opened["mru"].toArray().size(), 1);
}

// A run larger than the memory the process may use (a week of logs under an address-space
// limit of 160 MiB, set by prlimit for the child alone; a short run loads within it) is
// refused with a reason, not with the allocator's "std::bad_alloc".
TEST(CliLoadMemory, RunTooLargeForTheMemoryAvailableSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer reserves its shadow memory up front: under an address-space limit the
    // program cannot even start, so the limit says nothing about the loader there.
    GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#endif
    // The test needs prlimit to cap the address space of the child alone; without the tool it is
    // skipped.
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    QTemporaryDir dir;
    const QString run = dir.path() + QStringLiteral("/week");
    QProcess gen;
    // runscope-rungen writes 168 hours, one week, of logs, leaving out the autosampler and the
    // command log.
    gen.start(binDir() + QStringLiteral("/runscope-rungen"),
              {run, QStringLiteral("--hours"), QStringLiteral("168"), QStringLiteral("--quiet"),
               QStringLiteral("--no-autosampler"), QStringLiteral("--no-commandlog")});
    // Generating a week takes time, so the wait here is two minutes instead of runCli's one.
    ASSERT_TRUE(gen.waitForFinished(120000));
    ASSERT_EQ(gen.exitCode(), 0);
    QProcess load;
    // --as=167772160 is 160 × 1048576 bytes, or 160 MiB. prlimit then executes runscope-cli under
    // that limit, so the test process itself is not limited.
    load.start(prlimit, {QStringLiteral("--as=167772160"), binDir() + QStringLiteral("/runscope-cli"),
                         QStringLiteral("load"), run, QStringLiteral("--summary")});
    ASSERT_TRUE(load.waitForFinished(120000));
    // Only stdout is parsed; stderr is read just for the failure message of the check below.
    const QJsonObject o = QJsonDocument::fromJson(load.readAllStandardOutput()).object();
    EXPECT_FALSE(o.value(QStringLiteral("dataLoaded")).toBool());
    EXPECT_EQ(o.value(QStringLiteral("error")).toString(),
              QStringLiteral("The run in %1 is too large for the memory available; it was not loaded.").arg(run))
        << load.readAllStandardError().toStdString();
}

TEST_P(CliLoadUsage, IsRefused)
{
    expectUsageError(GetParam());
}

// --on-error needs an answer, and "retry" is expected to be refused just as a missing one is.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliLoadUsage,
    ::testing::Values(UsageCase{"NoFolder", {"load"}}, UsageCase{"MissingFolder", {"load", "{dir}/nope"}},
                      UsageCase{"TwoFolders", {"load", "{dir}", "{dir}"}},
                      UsageCase{"UnknownOption", {"load", "{dir}", "--bogus"}},
                      UsageCase{"OnErrorWithoutAnswer", {"load", "{dir}", "--on-error"}},
                      UsageCase{"OnErrorWithAnotherAnswer", {"load", "{dir}", "--on-error", "retry"}}),
    usageCaseName);
