// The run index on a real PostgreSQL server started for the test in a temporary folder:
// the same checks as for SQLite, and two indexer processes filling one database at once.
// Skipped, with the reason, only where the server cannot be started.

#include "fleet.h"
#include "pgserver.h"
#include "storecases.h"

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

class PostgresIndex : public ::testing::Test {
protected:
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
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
            const DatabaseAddress a = parseDatabaseAddress(s_server->url());
            admin.setHostName(a.host);
            admin.setUserName(a.user);
            admin.setDatabaseName(a.database);
            EXPECT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery q(admin);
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

TEST_F(PostgresIndex, TwoIndexersFillOneDatabaseAtOnce)
{
    QTemporaryDir dir;
    test::checkTwoIndexersAtOnce(database(QStringLiteral("race")), dir.path());
}

TEST_F(PostgresIndex, AServerThatDoesNotAnswerIsReported)
{
    EXPECT_THROW(IndexStore(parseDatabaseAddress(QStringLiteral("postgresql://runscope@/nosuchdb?host=/nonexistent"))),
                 IndexError);
}

} // namespace
