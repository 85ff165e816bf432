// The run index on a real PostgreSQL server started for the test in a temporary folder:
// the same checks as for SQLite, and two indexer processes filling one database at once.
// Skipped, with the reason, only where the server cannot be started.

#include "fleet.h"
#include "pgserver.h"
#include "storecases.h"

#include "index/indexer.h"
#include "index/indexerror.h"
#include "index/indexstore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::index;

namespace {

// One server is shared by the whole suite; each test creates a database of its own on it.
class PostgresIndex : public ::testing::Test {
protected:
    // Construction never throws; a server that fails to start is recorded in failure(), and SetUp
    // turns that into a skip.
    static void SetUpTestSuite() { s_server = new test::PostgresServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override
    {
        if (!s_server->failure().isEmpty())
            GTEST_SKIP() << "PostgreSQL server not started: " << s_server->failure().toStdString();
    }
    // A fresh database on the server, named `name`.
    static QString database(const QString &name)
    {
        {
            // An admin connection to the server's "postgres" database under its own connection
            // name. The inner block destroys this handle before removeDatabase, which needs no
            // live handle.
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            const DatabaseAddress a = parseDatabaseAddress(s_server->url());
            admin.setHostName(a.host);
            admin.setUserName(a.user);
            admin.setDatabaseName(a.database);
            EXPECT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery q(admin);
            // The name is inserted unquoted, so it must be a plain identifier. Using the same name
            // twice in one suite fails, because that database already exists.
            EXPECT_TRUE(q.exec(QStringLiteral("CREATE DATABASE ") + name)) << q.lastError().text().toStdString();
            admin.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("admin"));
        QString url = s_server->url();
        return url.replace(QStringLiteral("@/postgres?"), QStringLiteral("@/") + name + QLatin1Char('?'));
    }
    static test::PostgresServer *s_server;
};

test::PostgresServer *PostgresIndex::s_server = nullptr;

TEST_F(PostgresIndex, AddsSkipsAndFindsTheFleet)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    test::checkIndexOver(parseDatabaseAddress(database(QStringLiteral("fleet"))), fleet);
}

TEST_F(PostgresIndex, AnIndexWithoutPressureSeriesIsBroughtUpToDateAndReadAgain)
{
    QTemporaryDir dir;
    test::checkSeriesMigration(parseDatabaseAddress(database(QStringLiteral("older"))), test::makeFleet(dir.path()));
}

TEST_F(PostgresIndex, FindsInPagesInTheOrderOfEachColumn)
{
    test::checkPagesAndOrders(parseDatabaseAddress(database(QStringLiteral("pages"))));
}

TEST_F(PostgresIndex, TwoIndexersFillOneDatabaseAtOnce)
{
    QTemporaryDir dir;
    test::checkTwoIndexersAtOnce(database(QStringLiteral("race")), dir.path());
}

TEST_F(PostgresIndex, AServerThatDoesNotAnswerIsReported)
{
    // A socket folder that does not exist must make the store's constructor throw IndexError.
    EXPECT_THROW(IndexStore(parseDatabaseAddress(QStringLiteral("postgresql://runscope@/nosuchdb?host=/nonexistent"))),
                 IndexError);
}

TEST_F(PostgresIndex, ALostConnectionIsOpenedAgainAndTheSourceWrittenOnce)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    const QString url = database(QStringLiteral("lost"));
    const DatabaseAddress address = parseDatabaseAddress(url);
    // The server ends the indexer's connection after its first source, as a restart or an
    // administrator would.
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("killer"));
    admin.setHostName(address.host);
    admin.setUserName(address.user);
    admin.setDatabaseName(address.database);
    // A second connection to the same database, named "killer", which the callback uses to end the
    // indexer's session.
    ASSERT_TRUE(admin.open()) << admin.lastError().text().toStdString();
    int ended = 0;
    // When the first source is done, every other backend on this database is terminated. `pid <>
    // pg_backend_pid()` spares the admin's own connection; `ended` counts the backends the server
    // reports as ended.
    const auto endConnections = [&](int done, int, const QString &) {
        if (done != 1)
            return;
        QSqlQuery q(admin);
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                          "pg_backend_pid() AND datname = current_database()")));
        while (q.next())
            ended += q.value(0).toBool() ? 1 : 0;
    };
    // One worker, on this thread: the progress callback runs where the admin connection lives.
    const AddOutcome o = addToIndex(address, {fleet.a1, fleet.a2, fleet.runFolder, fleet.bad}, 1, endConnections,
                                    RemoteAccess{nullptr, RetryPolicy{4, std::chrono::milliseconds(100)}});
    // Four runs added with only bad.zip failing, after the connection was ended, show that the
    // store reconnected and went on.
    EXPECT_GE(ended, 1);
    EXPECT_EQ(o.added, test::Fleet::kGoodRuns);
    ASSERT_EQ(o.failed.size(), 1u);
    EXPECT_EQ(o.failed[0].source, fleet.bad);

    // Counted through the admin connection: exactly kGoodRuns rows means no source was written
    // twice across the reconnect.
    QSqlQuery count(admin);
    ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM runs")));
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.value(0).toInt(), test::Fleet::kGoodRuns);
    admin.close();
    // The handle is emptied first, because removeDatabase needs no live handle to the connection.
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("killer"));
}

} // namespace
