/*
 * Shared checks that run the same way against an SQLite or a PostgreSQL index, each given an empty
 * database. checkIndexOver adds the fleet twice through addToIndex, then tests filters, trends and
 * the summary. checkPagesAndOrders writes made-up records directly through addSource. It compares
 * paged results in every column order with a reference order that sortedAs builds here from the
 * start order. checkSeriesMigration rolls the schema back through a raw connection and checks that
 * the store migrates and refills the series. checkTwoIndexersAtOnce runs two command-line indexers
 * against one database at the same time.
 */
#include "storecases.h"

#include "index/foundrunsmodel.h"
#include "index/indexer.h"
#include "index/indexerror.h"
#include "index/runfilter.h"
#include "index/sparkline.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "testfiles.h"
#include "ziptools.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace runscope::test {

using namespace runscope::index;

namespace {

// Runs from a run folder have an empty run name and are shown by the source's file name, e.g.
// ".../runs/RunF" gives "RunF".
QStringList runsOf(IndexStore &store, const QStringList &filters)
{
    QStringList names;
    for (const FoundRun &r : store.find(parseFilters(filters)))
        names.append(r.run.isEmpty() ? QFileInfo(r.source).fileName() : r.run);
    return names;
}

struct FindCase {
    QStringList filters;
    QStringList runs; // in start order
};

// The run's place in the reference order of a column: its key, compared before the ties.
struct OrderCase {
    RunOrderKey key;
    const char *name;
};

// A run without channel 0 gets minus infinity, so it comes first ascending and last descending.
double pressureKey(const FoundRun &r)
{
    return statistic(r, 0, QStringLiteral("max")).value_or(-std::numeric_limits<double>::infinity());
}

// `runs` (in start order) sorted as the table shows a column; ties keep start order.
std::vector<FoundRun> sortedAs(std::vector<FoundRun> runs, const RunOrder &order)
{
    // The input is already in start order, so the descending start order is simply its reverse.
    if (order.key == RunOrderKey::Start) {
        if (order.descending)
            std::reverse(runs.begin(), runs.end());
        return runs;
    }
    const auto less = [&](const FoundRun &a, const FoundRun &b) {
        switch (order.key) {
        case RunOrderKey::Duration:
            return a.seconds < b.seconds;
        case RunOrderKey::Run:
            return a.run < b.run;
        case RunOrderKey::Source:
            // Runs from the same source are ordered by run name.
            return std::pair(a.source, a.run) < std::pair(b.source, b.run);
        case RunOrderKey::Errors:
            return a.errors < b.errors;
        case RunOrderKey::Jobs:
            return a.jobs < b.jobs;
        case RunOrderKey::PressureMax:
            return pressureKey(a) < pressureKey(b);
        case RunOrderKey::Start:
            break;
        }
        // Only reached for Start, which returned above; it reports no run as smaller.
        return false;
    };
    // stable_sort keeps start order among equal keys. Descending swaps the arguments instead of
    // reversing the result, so ties stay in start order in both directions.
    std::stable_sort(runs.begin(), runs.end(),
                     [&](const FoundRun &a, const FoundRun &b) { return order.descending ? less(b, a) : less(a, b); });
    return runs;
}

// "source|run" strings, so one comparison checks both membership and order.
QStringList placesOf(const std::vector<FoundRun> &runs)
{
    QStringList places;
    for (const FoundRun &r : runs)
        places.append(r.source + QLatin1Char('|') + r.run);
    return places;
}

} // namespace

void checkPagesAndOrders(const DatabaseAddress &address)
{
    IndexStore store(address);
    // 3 archives of 13 runs: starts, durations, errors, jobs and pressures repeat; every
    // third run has no Pump A pressure.
    for (int a = 0; a < 3; ++a) {
        std::vector<RunRecord> records;
        const QString source = QStringLiteral("/fleet/archive%1.zip").arg(a);
        const QString hash = QStringLiteral("hash%1").arg(a);
        for (int i = 0; i < 13; ++i) {
            RunRecord r;
            r.source = source;
            // 7 and 13 share no factor, so (i*7)%13 covers 0 to 12 once, out of start order: i=1
            // gives Run07 and i=2 gives Run01.
            r.run = QStringLiteral("LogFiles/Run%1").arg((i * 7) % 13, 2, 10, QLatin1Char('0'));
            r.fileSet = QStringLiteral("legacy");
            // The day cycles through 1 to 4, so about ten runs share each start and the tie order
            // gets tested.
            r.start = QStringLiteral("2026-03-%1T06:00:00").arg(1 + i % 4, 2, 10, QLatin1Char('0'));
            // The duration is 1, 2 or 3 hours, shifted by the archive index so the archives
            // differ.
            r.seconds = 3600 * (1 + (i + a) % 3);
            // Archive 0 always has 0 errors, since i*0 is 0.
            r.errors = (i * a) % 4;
            // The job list is empty for even i and holds one job for odd i.
            r.jobList.resize(static_cast<std::size_t>(i % 2));
            // i = 0, 3, 6, 9 and 12 have no pressure: 5 runs per archive, so 24 of the 39 runs
            // carry channel 0.
            if (i % 3 != 0) {
                ChannelFigures &p = r.channels[0];
                p.present = true;
                p.caption = QStringLiteral("Pump A pressure");
                p.samples = 10;
                p.min = p.mean = p.first = p.last = 100;
                p.max = 200 + 10 * ((i + 2 * a) % 5);
            }
            records.push_back(std::move(r));
        }
        store.addSource(source, IndexStore::Place::Archive, hash, 1000 + a, records);
    }
    // The default find returns start order, which sortedAs uses as its reference.
    const std::vector<FoundRun> inStartOrder = store.find({});
    ASSERT_EQ(inStartOrder.size(), 39u);

    const OrderCase cases[] = {
        {RunOrderKey::Start, "start"},          {RunOrderKey::Duration, "duration"}, {RunOrderKey::Run, "run"},
        {RunOrderKey::Source, "source"},        {RunOrderKey::Errors, "errors"},     {RunOrderKey::Jobs, "jobs"},
        {RunOrderKey::PressureMax, "pressure"},
    };
    for (const OrderCase &c : cases) {
        for (const bool descending : {false, true}) {
            const RunOrder order{c.key, descending};
            std::vector<FoundRun> joined;
            std::vector<std::size_t> sizes;
            // The first page holds 4 runs and the later pages 10, so 39 runs arrive as
            // 4+10+10+10+5.
            store.findPages({}, order, 4, 10, [&](std::vector<FoundRun> &&page) {
                sizes.push_back(page.size());
                joined.insert(joined.end(), page.begin(), page.end());
            });
            const std::string what = std::string(c.name) + (descending ? " descending" : " ascending");
            EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 10, 10, 10, 5})) << what;
            // The pages joined must match the reference exactly, so the store has to break ties by
            // start order as well.
            EXPECT_EQ(placesOf(joined), placesOf(sortedAs(inStartOrder, order))) << what;
        }
    }

    // A filter that holds nowhere: one empty page.
    int pages = 0;
    // A filter that matches nothing still produces exactly one callback, with an empty page.
    store.findPages(parseFilters({QStringLiteral("run=nowhere")}), {}, 4, 10, [&](std::vector<FoundRun> &&page) {
        ++pages;
        EXPECT_TRUE(page.empty());
    });
    EXPECT_EQ(pages, 1);

    // Given up after the first page: no further page, and the connection answers the next query.
    bool giveUp = false;
    std::vector<std::size_t> sizes;
    store.findPages(
        {}, {RunOrderKey::Errors, true}, 4, 10,
        [&](std::vector<FoundRun> &&page) {
            sizes.push_back(page.size());
            giveUp = true;
        },
        [&] { return giveUp; });
    EXPECT_EQ(sizes, std::vector<std::size_t>{4});
    EXPECT_EQ(store.find({}).size(), 39u);
    // 24 trend points: one for each run carrying channel 0, as counted above.
    EXPECT_EQ(store.trend(QStringLiteral("ch0_max"), {}).size(), 24u);
}

void checkIndexOver(const DatabaseAddress &address, const Fleet &fleet)
{
    // The ".missing" path does not exist, so it fails alongside bad.zip.
    const QStringList sources{fleet.a1, fleet.a2, fleet.bad, fleet.runFolder, fleet.a1 + QStringLiteral(".missing")};
    const AddOutcome first = addToIndex(address, sources, 2);
    EXPECT_EQ(first.added, Fleet::kGoodRuns);
    EXPECT_EQ(first.skipped, 0);
    ASSERT_EQ(first.failed.size(), 2u);
    // The failures are listed with the missing path first, then bad.zip.
    EXPECT_EQ(first.failed[0].source, fleet.a1 + QStringLiteral(".missing"));
    EXPECT_EQ(first.failed[0].error, QStringLiteral("No such file or folder"));
    EXPECT_EQ(first.failed[1].source, fleet.bad);
    EXPECT_EQ(first.failed[1].error, QStringLiteral("Damaged archive member: LogFiles/RunB/Pump B.txt"));

    // Again: nothing new, nothing duplicated; the damaged archive fails again.
    const AddOutcome again = addToIndex(address, sources, 3);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.skipped, Fleet::kGoodRuns);
    EXPECT_EQ(again.failed.size(), 2u);

    IndexStore store(address);
    const std::vector<FoundRun> all = store.find({});
    ASSERT_EQ(all.size(), static_cast<std::size_t>(Fleet::kGoodRuns));
    // In start order the run folder comes first, then the a1.zip runs, and the run with no date
    // comes last.
    EXPECT_EQ(all[0].source, fleet.runFolder);
    EXPECT_EQ(all[0].run, QString());
    EXPECT_EQ(all[0].start, QStringLiteral("2026-12-12T10:00:00"));
    EXPECT_EQ(all[0].method, QStringLiteral("Gradient"));
    EXPECT_EQ(all[1].source, fleet.a1);
    EXPECT_EQ(all[1].run, QStringLiteral("LogFiles/RunA"));
    EXPECT_EQ(all[1].fileSet, QStringLiteral("legacy"));
    EXPECT_EQ(all[1].seconds, 899);
    EXPECT_EQ(all[1].flushAir, 1);
    EXPECT_GT(all[1].jobs, 0);
    EXPECT_EQ(all[3].fileSet, QStringLiteral("new"));
    EXPECT_EQ(all[3].start, QStringLiteral("T07:00:00"));
    EXPECT_EQ(all[3].missingPercent, -1);

    const FindCase cases[] = {
        {{QStringLiteral("run~runa")}, {QStringLiteral("LogFiles/RunA")}},
        {{QStringLiteral("run=LogFiles/RunB")}, {QStringLiteral("LogFiles/RunB")}},
        {{QStringLiteral("source~A2.ZIP")}, {QStringLiteral("Export/RunN")}},
        // The new file set's run carries no date ("T07:00:00"): no date range holds it.
        {{QStringLiteral("start>=2026-12-14")}, {QStringLiteral("LogFiles/RunB")}},
        {{QStringLiteral("start=T07:00:00")}, {QStringLiteral("Export/RunN")}},
        {{QStringLiteral("start<2026-12-13T08:00:01"), QStringLiteral("start>2026-12-12T23:00")},
         {QStringLiteral("LogFiles/RunA")}},
        {{QStringLiteral("seconds>=900")}, {QStringLiteral("LogFiles/RunB")}},
        {{QStringLiteral("missingPercent>=1")}, {QStringLiteral("LogFiles/RunB")}},
        {{QStringLiteral("jobs>0"), QStringLiteral("errors>0")}, {QStringLiteral("LogFiles/RunA")}},
        {{QStringLiteral("errors!=0")}, {QStringLiteral("LogFiles/RunA")}},
        {{QStringLiteral("fileSet=new")}, {QStringLiteral("Export/RunN")}},
        {{QStringLiteral("method~gradient")}, {QStringLiteral("RunF")}},
        {{QStringLiteral("text~CLOSED the connection")}, {QStringLiteral("LogFiles/RunA")}},
        {{QStringLiteral("text~100%")}, {}}, // '%' is taken literally
        {{QStringLiteral("ch14.max>-1000"), QStringLiteral("flushAir=0")},
         {QStringLiteral("RunF"), QStringLiteral("LogFiles/RunB")}},
        {{QStringLiteral("\"Pump A pressure\".max > 0"), QStringLiteral("fileSet=legacy"),
          QStringLiteral("seconds<600")},
         {QStringLiteral("RunF")}},
    };
    // The expected names are listed in start order, the order find returns.
    for (const FindCase &c : cases)
        EXPECT_EQ(runsOf(store, c.filters), c.runs) << c.filters.join(QLatin1Char(' ')).toStdString();

    // Channel conditions compare with the stored figures exactly.
    const std::vector<TrendPoint> aMax =
        store.trend(QStringLiteral("ch0_max"), parseFilters({QStringLiteral("run~RunA")}));
    ASSERT_EQ(aMax.size(), 1u);
    // Printed with 17 significant digits, the stored double converts back exactly, so >= still
    // matches and > no longer does.
    const double maxA = aMax[0].value;
    EXPECT_EQ(runsOf(store, {QStringLiteral("ch0.max>=") + QString::number(maxA, 'g', 17), QStringLiteral("run~RunA")}),
              QStringList{QStringLiteral("LogFiles/RunA")});
    EXPECT_EQ(runsOf(store, {QStringLiteral("ch0.max>") + QString::number(maxA, 'g', 17), QStringLiteral("run~RunA")}),
              QStringList{});

    // A trend lists the runs holding the channel in start order; the new file set has no autosampler.
    const std::vector<TrendPoint> trend =
        store.trend(statisticColumn(channelSlot(QStringLiteral("ch14")), QStringLiteral("mean")), {});
    ASSERT_EQ(trend.size(), 3u);
    EXPECT_EQ(trend[0].start, QStringLiteral("2026-12-12T10:00:00"));
    EXPECT_EQ(trend[1].run, QStringLiteral("LogFiles/RunA"));
    EXPECT_EQ(trend[2].run, QStringLiteral("LogFiles/RunB"));

    const IndexSummary summary = store.summary();
    EXPECT_EQ(summary.runs, Fleet::kGoodRuns);
    // Three sources: a1.zip, a2.zip and the run folder. Two failures: the missing path and
    // bad.zip.
    EXPECT_EQ(summary.sources, 3);
    EXPECT_EQ(summary.failed, 2);
    EXPECT_EQ(summary.firstStart, QStringLiteral("2026-12-12T10:00:00"));
    EXPECT_EQ(summary.schemaVersion, IndexStore::kSchemaVersion);
}

void checkSeriesMigration(const DatabaseAddress &address, const Fleet &fleet)
{
    ASSERT_EQ(addToIndex(address, {fleet.a1}, 1).added, 2);
    {
        // As the earlier schema left it, through a connection of the test's own.
        const bool postgres = address.kind == DatabaseAddress::Kind::Postgres;
        QSqlDatabase raw = QSqlDatabase::addDatabase(postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"),
                                                     QStringLiteral("raw"));
        raw.setDatabaseName(postgres ? address.database : address.path);
        raw.setHostName(address.host);
        raw.setUserName(address.user);
        // The port is set only when the address gives one; otherwise the driver's default applies.
        if (address.port > 0)
            raw.setPort(address.port);
        ASSERT_TRUE(raw.open()) << raw.lastError().text().toStdString();
        // Drops the runs_run index and the sparkline and record_version columns, and sets version
        // 2.
        for (const char *sql :
             {"DROP INDEX runs_run", "ALTER TABLE run_details DROP COLUMN sparkline",
              "ALTER TABLE sources DROP COLUMN record_version", "UPDATE index_schema SET version = 2"}) {
            QSqlQuery q(raw);
            EXPECT_TRUE(q.exec(QLatin1String(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
        raw.close();
    }
    // Removed only after the raw handle has left its scope.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));

    // Each call opens the store, which migrates if needed, and returns the length of each run's
    // decoded low series.
    const auto series = [&] {
        IndexStore store(address);
        EXPECT_EQ(store.summary().schemaVersion, IndexStore::kSchemaVersion);
        std::vector<std::size_t> parts;
        for (const FoundRun &r : store.find({}))
            parts.push_back(decodeSparkline(r.sparkline).low.size());
        return parts;
    };
    // Migrated runs have no series yet: both decode to 0 parts.
    EXPECT_EQ(series(), (std::vector<std::size_t>{0, 0}));
    // Sources from before the migration are indexed again rather than skipped, which fills their
    // series.
    const AddOutcome again = addToIndex(address, {fleet.a1}, 1);
    EXPECT_EQ(again.added, 2);
    EXPECT_EQ(again.skipped, 0);
    const std::vector<std::size_t> filled{kSparklineParts, kSparklineParts};
    EXPECT_EQ(series(), filled);
    // A third add skips both runs, and the count stays 2: the re-add replaced the runs instead of
    // duplicating them.
    EXPECT_EQ(addToIndex(address, {fleet.a1}, 1).skipped, 2);
    EXPECT_EQ(IndexStore(address).summary().runs, 2);
}

void checkTwoIndexersAtOnce(const QString &url, const QString &workFolder)
{
    // Eight archives of one or two short runs each.
    const QString archives = workFolder + QStringLiteral("/archives");
    int expected = 0;
    // i%2 gives one run for even i and two for odd i: 4×1 + 4×2 = 12 runs expected.
    for (int i = 0; i < 8; ++i) {
        const QString src = workFolder + QStringLiteral("/src%1").arg(i);
        for (int r = 0; r < 1 + i % 2; ++r) {
            rungen::RunOptions o;
            o.durationSeconds = 240;
            // Seeds 100+2i+r are distinct, so every run's content differs.
            o.seed = static_cast<std::uint64_t>(100 + i * 2 + r);
            o.startDay = 1 + i;
            o.startSecondOfDay = 3600 * (6 + r);
            generateRunIn(src, QStringLiteral("LogFiles/Run%1").arg(r), o);
            ++expected;
        }
        QDir().mkpath(archives);
        zipWithTool(src, archives + QStringLiteral("/fleet%1.zip").arg(i), {QStringLiteral("LogFiles")});
    }

    QProcess one, two;
    const QStringList args{QStringLiteral("index"),  QStringLiteral("add"), archives, QStringLiteral("--db"), url,
                           QStringLiteral("--jobs"), QStringLiteral("2")};
    // Both processes start before either is waited on, so they index the same archives at the same
    // time.
    one.start(binDir() + QStringLiteral("/runscope-cli"), args);
    two.start(binDir() + QStringLiteral("/runscope-cli"), args);
    for (QProcess *p : {&one, &two}) {
        ASSERT_TRUE(p->waitForFinished(180000)) << "an indexer did not finish";
        ASSERT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString()
                                    << p->readAllStandardOutput().toStdString();
        const QJsonObject out = QJsonDocument::fromJson(p->readAllStandardOutput()).object();
        // Each process must account for every run as either added or skipped, so the two totals
        // are 12 each.
        EXPECT_EQ(out.value(QStringLiteral("added")).toInt() + out.value(QStringLiteral("skipped")).toInt(), expected);
        EXPECT_TRUE(out.value(QStringLiteral("failed")).toArray().isEmpty());
    }

    IndexStore store(parseDatabaseAddress(url));
    const std::vector<FoundRun> runs = store.find({});
    std::set<std::pair<QString, QString>> distinct;
    for (const FoundRun &r : runs)
        distinct.insert({r.source, r.run});
    // 12 rows, all with distinct (source, run) pairs, and 8 sources: the race left no duplicates.
    EXPECT_EQ(runs.size(), static_cast<std::size_t>(expected));
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(expected));
    EXPECT_EQ(store.summary().sources, 8);
}

} // namespace runscope::test
