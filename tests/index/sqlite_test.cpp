// The run index in an SQLite file through Qt's driver: added, skipped, searched; the
// schema's version guarded; a changed archive replaces its runs; filters that do not parse
// are refused with their text.

#include "fleet.h"
#include "storecases.h"

#include "index/indexer.h"
#include "index/indexerror.h"
#include "index/indexstore.h"
#include "index/runfilter.h"
#include "testfiles.h"
#include "ziptools.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::index;

namespace {

// Nothing in these tests creates the idx folder, so opening the index must create it.
DatabaseAddress sqliteIn(const QTemporaryDir &dir)
{
    return parseDatabaseAddress(QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/idx/runs.sqlite"));
}

TEST(SqliteIndex, AddsSkipsAndFindsTheFleet)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    test::checkIndexOver(sqliteIn(dir), fleet);
}

TEST(SqliteIndex, FindsInPagesInTheOrderOfEachColumn)
{
    QTemporaryDir dir;
    test::checkPagesAndOrders(sqliteIn(dir));
}

TEST(SqliteIndex, TwoIndexersFillOneFileAtOnce)
{
    QTemporaryDir dir;
    // Passed as a URL string because the indexer processes receive it on their command line as
    // --db.
    test::checkTwoIndexersAtOnce(QStringLiteral("sqlite:") + dir.path() + QStringLiteral("/race.sqlite"), dir.path());
}

TEST(SqliteIndex, AnArchiveChangedInPlaceReplacesItsRuns)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    const DatabaseAddress db = sqliteIn(dir);
    const QString path = dir.path() + QStringLiteral("/moving.zip");
    // a1.zip holds two runs.
    ASSERT_TRUE(QFile::copy(fleet.a1, path));
    EXPECT_EQ(addToIndex(db, {path}, 1).added, 2);
    // The same name now holds one run of other content.
    QFile::remove(path);
    // Re-archives only LogFiles/RunB from src1, so the same path now holds other bytes with one
    // run.
    test::zipWithTool(dir.path() + QStringLiteral("/src1"), path, {QStringLiteral("LogFiles/RunB")});
    const AddOutcome outcome = addToIndex(db, {path}, 1);
    // Only one run is added, and the find below returns only RunB: the archive's earlier runs were
    // replaced, not kept beside the new one.
    EXPECT_EQ(outcome.added, 1);
    {
        IndexStore store(db);
        const std::vector<FoundRun> runs = store.find(parseFilters({QStringLiteral("source~moving")}));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].run, QStringLiteral("LogFiles/RunB"));
    }
    // The earlier content back under the name: indexed anew, not taken for indexed.
    QFile::remove(path);
    // The earlier bytes return under the same name. Two runs are added again, and find returns 2
    // rather than 3, so RunB's entry from the second content is replaced too.
    ASSERT_TRUE(QFile::copy(fleet.a1, path));
    EXPECT_EQ(addToIndex(db, {path}, 1).added, 2);
    IndexStore store(db);
    EXPECT_EQ(store.find(parseFilters({QStringLiteral("source~moving")})).size(), 2u);
}

TEST(SqliteIndex, AFolderIsSearchedForRunsAndArchives)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    // The fleet's root holds the archives and, in src1, src2 and runs, the run folders.
    const AddOutcome outcome = addToIndex(sqliteIn(dir), {dir.path()}, 2);
    // bad.zip is the only failure; every other archive and run folder under the root is readable.
    ASSERT_EQ(outcome.failed.size(), 1u);
    EXPECT_EQ(outcome.failed[0].source, fleet.bad);
    // Two archives (3 runs) and four run folders, one of them RunF.
    EXPECT_EQ(outcome.added, 3 + 4);
    IndexStore store(sqliteIn(dir));
    // Runs found inside the searched folder take that folder as their source, with run names
    // relative to it, e.g. "src1/LogFiles/RunA". Archive runs keep their archive as the source, so
    // this filter leaves them out.
    const std::vector<FoundRun> folderRuns = store.find(parseFilters({QStringLiteral("source=") + dir.path()}));
    QStringList names;
    for (const FoundRun &r : folderRuns)
        names.append(r.run);
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("runs/RunF"), QStringLiteral("src1/LogFiles/RunA"),
                                  QStringLiteral("src1/LogFiles/RunB"), QStringLiteral("src2/Export/RunN")}));
}

TEST(SqliteIndex, RefusesAnIndexOfANewerSchema)
{
    QTemporaryDir dir;
    const DatabaseAddress db = sqliteIn(dir);
    {
        // The first open creates the current schema, so there is an index_schema row to change.
        IndexStore store(db);
    }
    {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        raw.setDatabaseName(db.path);
        ASSERT_TRUE(raw.open());
        // Marks the file as written by a newer schema version than this build knows.
        QSqlQuery(raw).exec(QStringLiteral("UPDATE index_schema SET version = 99"));
        raw.close();
    }
    // Removed only after the raw handle has left its scope.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    try {
        IndexStore store(db);
        FAIL() << "a newer schema was opened";
    } catch (const IndexError &e) {
        // The message names the version number found in the file.
        EXPECT_EQ(e.message(), QStringLiteral("The run index was written by a newer Runscope (schema 99)"));
    }
}

TEST(SqliteIndex, AnIndexOfTheFirstSchemaIsBroughtUpToDateKeepingItsRuns)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    const DatabaseAddress db = sqliteIn(dir);
    ASSERT_EQ(addToIndex(db, {fleet.a1}, 1).added, 2);
    // Runs the statements outside the store; the last one's first value.
    const auto raw = [&](const QStringList &statements) {
        QString last;
        {
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            c.setDatabaseName(db.path);
            EXPECT_TRUE(c.open());
            for (const QString &sql : statements) {
                QSqlQuery q(c);
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
                // next() moves to the first row; statements that return no rows leave an empty
                // string, so only the last statement's value is returned.
                last = q.next() ? q.value(0).toString() : QString();
            }
            c.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        return last;
    };
    // As the first version left it: ordered by start alone, no pressure series.
    raw({QStringLiteral("DROP INDEX runs_order"), QStringLiteral("CREATE INDEX runs_start ON runs (start)"),
         QStringLiteral("DROP INDEX runs_run"), QStringLiteral("ALTER TABLE run_details DROP COLUMN sparkline"),
         QStringLiteral("ALTER TABLE sources DROP COLUMN record_version"),
         QStringLiteral("UPDATE index_schema SET version = 1")});
    {
        IndexStore store(db);
        // Opening the store runs the migration; finding both runs shows the rows survived it.
        EXPECT_EQ(store.find(RunCondition{}).size(), 2u);
    }
    // After the migration the stored version is current and the three run indexes exist; the
    // expected list also shows that runs_start is gone.
    EXPECT_EQ(raw({QStringLiteral("SELECT version FROM index_schema")}), QString::number(IndexStore::kSchemaVersion));
    EXPECT_EQ(raw({QStringLiteral("SELECT group_concat(name) FROM sqlite_master WHERE name LIKE 'runs_%'")}),
              QStringLiteral("runs_source,runs_order,runs_run"));
}

TEST(SqliteIndex, AnIndexWithoutPressureSeriesIsBroughtUpToDateAndReadAgain)
{
    QTemporaryDir dir;
    test::checkSeriesMigration(sqliteIn(dir), test::makeFleet(dir.path()));
}

TEST(SqliteIndex, AFileThatIsNoDatabaseIsReported)
{
    QTemporaryDir dir;
    // 4096 bytes of 'x' carry no SQLite header. A bare path without the "sqlite:" prefix is still
    // read as an SQLite file.
    const QString path = test::writeFile(dir.path(), QStringLiteral("x.sqlite"), QByteArray(4096, 'x'));
    EXPECT_THROW(IndexStore(parseDatabaseAddress(path)), IndexError);
}

struct BadFilter {
    const char *filter;
    const char *message;
};

// Every case must throw IndexError with exactly the listed message; if parseFilter returns, the
// case fails.
TEST(RunFilters, ThatDoNotParseAreRefusedWithTheirText)
{
    const BadFilter cases[] = {
        {"seconds", "Bad filter: seconds"},
        {"nosuch=1", "Unknown field in filter: nosuch=1"},
        {"ch13.max>1", "Unknown channel in filter: ch13.max>1"},
        {"ch16.max>1", "Unknown channel in filter: ch16.max>1"},
        {"\"Pump Z pressure\".max>1", "Unknown channel in filter: \"Pump Z pressure\".max>1"},
        {"ch0.median>1", "Unknown statistic: median (min, max or mean)"},
        {"seconds~5", "~ needs a text field: seconds~5"},
        {"jobs>many", "Not a number in filter: jobs>many"},
        {"text=abc", "text takes only ~: text=abc"},
    };
    for (const BadFilter &c : cases) {
        try {
            parseFilter(QString::fromUtf8(c.filter));
            ADD_FAILURE() << c.filter << " was taken";
        } catch (const IndexError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(DatabaseAddresses, NameSqliteFilesOrPostgresqlServers)
{
    // A bare path with no scheme is taken as an SQLite file.
    const DatabaseAddress file = parseDatabaseAddress(QStringLiteral("/x/runs.sqlite"));
    EXPECT_EQ(file.kind, DatabaseAddress::Kind::Sqlite);
    EXPECT_EQ(file.path, QStringLiteral("/x/runs.sqlite"));
    EXPECT_EQ(parseDatabaseAddress(QStringLiteral("sqlite:/y/r.db")).path, QStringLiteral("/y/r.db"));
    // An empty address falls back to defaultIndexPath().
    EXPECT_EQ(parseDatabaseAddress(QString()).path, defaultIndexPath());
    const DatabaseAddress pg = parseDatabaseAddress(QStringLiteral("postgresql://ann:pw@db.example:6543/runs"));
    EXPECT_EQ(pg.kind, DatabaseAddress::Kind::Postgres);
    EXPECT_EQ(pg.user, QStringLiteral("ann"));
    EXPECT_EQ(pg.password, QStringLiteral("pw"));
    EXPECT_EQ(pg.host, QStringLiteral("db.example"));
    EXPECT_EQ(pg.port, 6543);
    EXPECT_EQ(pg.database, QStringLiteral("runs"));
    // The host query parameter is percent-decoded into a socket folder: "%2Ftmp%2Fpg" gives
    // "/tmp/pg".
    const DatabaseAddress socket = parseDatabaseAddress(QStringLiteral("postgresql://me@/runs?host=%2Ftmp%2Fpg"));
    EXPECT_EQ(socket.host, QStringLiteral("/tmp/pg"));
    // A postgresql URL with no user and an empty database path is refused.
    EXPECT_THROW(parseDatabaseAddress(QStringLiteral("postgresql://host/")), IndexError);
}

} // namespace
