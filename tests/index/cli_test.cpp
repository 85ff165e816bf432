// runscope-cli index as an outside tool runs it: the printed shapes of add, find (JSON and
// CSV), trend and stats, figures equal to what `load` reports, and errors as {"error": ...}.

#include "clirun.h"
#include "fleet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;
using namespace runscope::test;

namespace {

// The keys of the first JSON object of the text in the order they are written (its own
// level only), joined by ",".
std::string keysInOrder(const QByteArray &objectText)
{
    // Scans byte by byte, tracking nesting depth and whether it is inside a string. A string
    // counts as a key only when it closes at depth 1 and its next non-blank byte is ':', so keys
    // of nested objects are left out.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    QString current;
    for (qsizetype i = 0; i < objectText.size(); ++i) {
        const char c = objectText[i];
        if (inString) {
            // A backslash skips the byte after it, so an escaped quote does not end the string;
            // neither byte is added to the key.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
                qsizetype j = i + 1;
                // Only space characters are skipped between a closing quote and its colon.
                while (j < objectText.size() && objectText[j] == ' ')
                    ++j;
                if (depth == 1 && j < objectText.size() && objectText[j] == ':')
                    keys.append(current);
            } else {
                current += QLatin1Char(c);
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            current.clear();
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            // Stops when the first object closes. When the text starts at a key instead of a
            // brace, as in "0": {"caption": ...}, that key sits at depth 0 and is skipped, and the
            // keys of the object after it are listed.
            if (--depth == 0)
                break;
        }
    }
    return keys.join(QLatin1Char(',')).toStdString();
}

// Each test gets a fresh temporary folder, a fleet generated in it, and an SQLite database beside
// it.
class IndexCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        fleet = makeFleet(dir.path());
        db = QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/cli.sqlite");
    }
    // Taken by value so the caller's list is untouched. Every call puts "index" first and "--db
    // <db>" last, so all commands of a test share one database.
    CliResult index(QStringList args)
    {
        args.prepend(QStringLiteral("index"));
        args << QStringLiteral("--db") << db;
        return runCli(args);
    }
    // Declared before fleet and db, so it is destroyed after them.
    QTemporaryDir dir;
    Fleet fleet;
    QString db;
};

TEST_F(IndexCommand, AddPrintsWhatWasAddedSkippedAndFailed)
{
    // a1 holds RunA and RunB and the run folder holds RunF, giving 3 added. bad.zip is reported
    // once under failed, with the damaged member named.
    const CliResult first = index({QStringLiteral("add"), fleet.a1, fleet.bad, fleet.runFolder});
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    EXPECT_EQ(keysInOrder(first.out), "added,skipped,failed");
    const QJsonObject out = QJsonDocument::fromJson(first.out).object();
    EXPECT_EQ(out.value(QStringLiteral("added")).toInt(), 3);
    EXPECT_EQ(out.value(QStringLiteral("skipped")).toInt(), 0);
    const QJsonArray failed = out.value(QStringLiteral("failed")).toArray();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].toObject().value(QStringLiteral("source")).toString(), fleet.bad);
    EXPECT_EQ(failed[0].toObject().value(QStringLiteral("error")).toString(),
              QStringLiteral("Damaged archive member: LogFiles/RunB/Pump B.txt"));

    // a1's two runs are already indexed, so they are skipped and only a2's one run is added.
    const CliResult again =
        index({QStringLiteral("add"), fleet.a1, fleet.a2, QStringLiteral("--jobs"), QStringLiteral("1")});
    const QJsonObject second = QJsonDocument::fromJson(again.out).object();
    EXPECT_EQ(second.value(QStringLiteral("added")).toInt(), 1);
    EXPECT_EQ(second.value(QStringLiteral("skipped")).toInt(), 2);
}

TEST_F(IndexCommand, FindPrintsTheRunsWithTheFiguresLoadReports)
{
    ASSERT_EQ(index({QStringLiteral("add"), fleet.a1, fleet.a2, fleet.runFolder}).exitCode, 0);
    const CliResult found = index({QStringLiteral("find"), QStringLiteral("--json")});
    ASSERT_EQ(found.exitCode, 0) << found.err.constData();
    const QJsonArray runs = QJsonDocument::fromJson(found.out).array();
    ASSERT_EQ(runs.size(), Fleet::kGoodRuns);
    // Starts at the first '{' so the keys read are those of the first run object, not of the
    // enclosing array.
    const QByteArray firstText = found.out.mid(found.out.indexOf('{'));
    EXPECT_EQ(keysInOrder(firstText), "source,run,fileSet,start,seconds,missingPercent,channels,jobs,errors,flushAir");
    // Starts at channel 0's key, which is then at depth 0, so the keys listed are those of channel
    // 0's own object.
    EXPECT_EQ(keysInOrder(firstText.mid(firstText.indexOf("\"0\""))), "caption,samples,min,max,mean");

    // The run folder RunF comes first (the earliest start); its figures are load's.
    const QJsonObject runF = runs[0].toObject();
    EXPECT_EQ(runF.value(QStringLiteral("source")).toString(), fleet.runFolder);
    EXPECT_EQ(runF.value(QStringLiteral("run")).toString(), QString());
    EXPECT_EQ(runF.value(QStringLiteral("fileSet")).toString(), QStringLiteral("legacy"));
    EXPECT_EQ(runF.value(QStringLiteral("start")).toString(), QStringLiteral("2026-12-12T10:00:00"));
    // `load` runs without the index and gives the reference figures for the same run folder.
    const CliResult loaded = runCli({QStringLiteral("load"), fleet.runFolder});
    const QJsonObject load = QJsonDocument::fromJson(loaded.out).object();
    EXPECT_EQ(runF.value(QStringLiteral("seconds")).toInt(), load.value(QStringLiteral("totalSeconds")).toInt());
    EXPECT_EQ(runF.value(QStringLiteral("missingPercent")).toInt(),
              load.value(QStringLiteral("missingPercent")).toInt());
    EXPECT_EQ(runF.value(QStringLiteral("jobs")).toInt(), load.value(QStringLiteral("activities")).toArray().size());
    const QJsonArray series = load.value(QStringLiteral("series")).toArray();
    const QJsonObject channels = runF.value(QStringLiteral("channels")).toObject();
    int slotsWithSamples = 0;
    // Sixteen channel slots are checked. Slot 13, or a slot with no samples, must not appear under
    // channels.
    for (int ch = 0; ch < 16; ++ch) {
        const QJsonArray samples = series[ch].toArray();
        if (ch == 13 || samples.isEmpty()) {
            EXPECT_FALSE(channels.contains(QString::number(ch))) << ch;
            continue;
        }
        ++slotsWithSamples;
        double lo = INFINITY, hi = -INFINITY, sum = 0;
        int n = 0;
        for (const QJsonValue &s : samples) {
            // Each sample is an array whose third element is the value. Null values are left out
            // of min, max and mean but still counted in samples, as the comparison below expects.
            const QJsonValue v = s.toArray()[2];
            if (v.isNull())
                continue;
            lo = std::min(lo, v.toDouble());
            hi = std::max(hi, v.toDouble());
            sum += v.toDouble();
            ++n;
        }
        const QJsonObject c = channels.value(QString::number(ch)).toObject();
        EXPECT_EQ(c.keys().size(), 5);
        EXPECT_EQ(c.value(QStringLiteral("samples")).toInt(), samples.size()) << ch;
        EXPECT_EQ(c.value(QStringLiteral("min")).toDouble(), lo) << ch;
        EXPECT_EQ(c.value(QStringLiteral("max")).toDouble(), hi) << ch;
        // Tolerance relative to the mean, since summing in another order can change the last bits.
        EXPECT_NEAR(c.value(QStringLiteral("mean")).toDouble(), sum / n, 1e-9 * std::abs(sum / n)) << ch;
    }
    EXPECT_GT(slotsWithSamples, 5);
    EXPECT_EQ(channels.value(QStringLiteral("0")).toObject().value(QStringLiteral("caption")).toString(),
              QStringLiteral("Pump A pressure"));

    // Two filters in one call; three of the four runs pass both.
    const CliResult filtered = index(
        {QStringLiteral("find"), QStringLiteral("ch0.max>0"), QStringLiteral("run~run"), QStringLiteral("--json")});
    EXPECT_EQ(QJsonDocument::fromJson(filtered.out).array().size(), 3);

    // CSV has its own header: no channels column, and a method column after flushAir.
    const CliResult csv = index({QStringLiteral("find"), QStringLiteral("fileSet=new"), QStringLiteral("--csv")});
    EXPECT_EQ(
        csv.lines(),
        (QStringList{QStringLiteral("source,run,fileSet,start,seconds,missingPercent,jobs,errors,flushAir,method"),
                     fleet.a2 + QStringLiteral(",Export/RunN,new,T07:00:00,599,-1,0,0,0,")}));
}

TEST_F(IndexCommand, TrendAndStatsPrintTheirShapes)
{
    ASSERT_EQ(index({QStringLiteral("add"), fleet.a1, fleet.a2, fleet.runFolder}).exitCode, 0);
    const CliResult trend =
        index({QStringLiteral("trend"), QStringLiteral("ch14"), QStringLiteral("max"), QStringLiteral("seconds>300")});
    ASSERT_EQ(trend.exitCode, 0) << trend.err.constData();
    const QJsonArray points = QJsonDocument::fromJson(trend.out).array();
    // Only two runs give a point for channel 14 longer than 300 seconds; RunF's 300 seconds does
    // not pass.
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(keysInOrder(trend.out.mid(trend.out.indexOf('{'))), "start,run,value");
    EXPECT_EQ(points[0].toObject().value(QStringLiteral("run")).toString(), QStringLiteral("LogFiles/RunA"));
    // The second point is RunB, whose run starts on day 14 at 09:30 in makeFleet.
    EXPECT_EQ(points[1].toObject().value(QStringLiteral("start")).toString(), QStringLiteral("2026-12-14T09:30:00"));

    // A channel may be named by its caption; each good run logged Pump A pressure, so each gives a
    // point.
    const CliResult byCaption =
        index({QStringLiteral("trend"), QStringLiteral("Pump A pressure"), QStringLiteral("mean")});
    EXPECT_EQ(QJsonDocument::fromJson(byCaption.out).array().size(), Fleet::kGoodRuns);

    const CliResult stats = index({QStringLiteral("stats")});
    const QJsonObject s = QJsonDocument::fromJson(stats.out).object();
    EXPECT_EQ(s.value(QStringLiteral("database")).toString(), QStringLiteral("sqlite"));
    EXPECT_EQ(s.value(QStringLiteral("runs")).toInt(), Fleet::kGoodRuns);
    // Three sources: a1.zip, a2.zip and the run folder.
    EXPECT_EQ(s.value(QStringLiteral("sources")).toInt(), 3);
}

struct ErrorCase {
    const char *name;
    QStringList args;
    const char *error;
};

TEST_F(IndexCommand, ErrorsPrintTheirTextAndExitWithOne)
{
    const ErrorCase cases[] = {
        {"unknown field",
         {QStringLiteral("find"), QStringLiteral("colour=red")},
         "Unknown field in filter: colour=red"},
        {"unknown channel",
         {QStringLiteral("trend"), QStringLiteral("ch13"), QStringLiteral("max")},
         "Unknown channel: ch13"},
        {"unknown statistic",
         {QStringLiteral("trend"), QStringLiteral("0"), QStringLiteral("sum")},
         "Unknown statistic: sum (min, max or mean)"},
    };
    // Each case must exit with 1 and print exactly one object whose only key is "error".
    for (const ErrorCase &c : cases) {
        const CliResult r = index(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.name;
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object(),
                  (QJsonObject{{QStringLiteral("error"), QString::fromUtf8(c.error)}}))
            << c.name << ": " << r.out.constData();
    }
    // A database that cannot be opened.
    const CliResult r = runCli({QStringLiteral("index"), QStringLiteral("stats"), QStringLiteral("--db"),
                                QStringLiteral("sqlite:") + fleet.a1 + QStringLiteral("/below/a/file")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QJsonDocument::fromJson(r.out)
                    .object()
                    .value(QStringLiteral("error"))
                    .toString()
                    .startsWith(QStringLiteral("Cannot create the folder of ")))
        << r.out.constData();
}

TEST(IndexCommandUsage, IsRefusedAsAUsageError)
{
    const UsageCase cases[] = {
        {"nothing", {QStringLiteral("index")}},
        {"unknown", {QStringLiteral("index"), QStringLiteral("drop")}},
        {"no source",
         {QStringLiteral("index"), QStringLiteral("add"), QStringLiteral("--db"), QStringLiteral("{dir}/x.sqlite")}},
        {"no jobs",
         {QStringLiteral("index"), QStringLiteral("add"), QStringLiteral("{dir}"), QStringLiteral("--jobs"),
          QStringLiteral("0")}},
    };
    // Each case goes to expectUsageError, so no fixture database is made for these.
    for (const UsageCase &c : cases)
        expectUsageError(c);
}

} // namespace
