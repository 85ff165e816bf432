// runscope-cli remote against the real server of the remote tests.
#include "clirun.h"
#include "remotefixture.h"
#include "testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace runscope::test;

namespace {

// Fixture for running the CLI against the shared remote test server. Each test gets a fresh
// temporary folder that serves both as its configuration home and as the parent of its download
// folders.
class CliRemote : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SERVER();
        // Each test starts with no known hosts, so its first connection is a first contact.
        // ListsIdsAndArchives checks that the host record is written under this folder.
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); // no stored settings; the host record goes here
        // The CLI runs read the password from this variable; the failure test overwrites it with a
        // wrong one.
        qputenv("RUNSCOPE_PASSWORD", RemoteServer::instance().server.password().toUtf8());
    }
    // Removes the password, including the wrong one the failure test sets, so it does not carry
    // into later tests. XDG_CONFIG_HOME is left set; the next SetUp overwrites it.
    void TearDown() override { qunsetenv("RUNSCOPE_PASSWORD"); }
    // Options appended to every CLI call: loopback host, the test server's port and its user.
    QStringList server() const
    {
        return {QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--port"), QString::number(RemoteServer::instance().server.port()),
                QStringLiteral("--user"), SshServer::user()};
    }
    // Parses stdout as a JSON object. An unparsable answer gives an empty object, so lookups yield
    // empty values and the expectations fail rather than crash.
    static QJsonObject json(const CliResult &r) { return QJsonDocument::fromJson(r.out).object(); }
    QTemporaryDir dir;
};

TEST_F(CliRemote, ListsIdsAndArchives)
{
    // Ids come back in string order, not numeric order ("0012" < "100" < "12" < "99"). Comparing
    // the exact text also pins the key order.
    const CliResult ids = runCli(QStringList{"remote", "list", "cust"} + server());
    ASSERT_EQ(ids.exitCode, 0) << ids.out.toStdString() << ids.err.toStdString();
    EXPECT_EQ(ids.out.trimmed(), QByteArray(R"({"root":"cust","ids":["0012","100","12","99"]})"))
        << ids.out.toStdString();

    const CliResult archives = runCli(QStringList{"remote", "list", "cust", "12"} + server());
    ASSERT_EQ(archives.exitCode, 0);
    const QJsonObject o = json(archives);
    EXPECT_EQ(o.value("folder").toString(), QStringLiteral("cust/12"));
    QStringList rows;
    // Each archive is reduced to "name kb" so that name, order and size in kilobytes are checked
    // in one comparison.
    for (const QJsonValue &a : o.value("archives").toArray())
        rows << a.toObject().value("name").toString() + QLatin1Char(' ') +
                    QString::number(a.toObject().value("kb").toInteger());
    // The sizes show that kb rounds down: 1023 bytes gives 0 and 1024 gives 1. The upper-case
    // ".ZIP" archive is listed too.
    EXPECT_EQ(rows, QStringList({"2024-05-01_10-20-30.zip 0", "ABCDEFGHIJKLMNOPQR.zip 0", "small-1023.ZIP 0",
                                 "small-1024.zip 1"}));
    // The fourth row also carries its exact byte size next to the rounded kb.
    EXPECT_EQ(o.value("archives").toArray().at(3).toObject().value("size").toInteger(), 1024);
    // the host key was recorded in the per-user configuration folder
    EXPECT_FALSE(readFile(dir.path() + QStringLiteral("/Corvane/Runscope2/known_hosts")).isEmpty());
}

TEST_F(CliRemote, FetchDownloadsOpensAndGivesTheMessage)
{
    // A subfolder that does not exist yet; the download must land inside it under the archive's
    // own name.
    const QString temp = dir.path() + QStringLiteral("/temp");
    const CliResult r =
        runCli(QStringList{"remote", "fetch", "cust/12/2024-05-01_10-20-30.zip", "--temp", temp} + server());
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    const QJsonObject o = json(r);
    EXPECT_EQ(o.value("tree").toArray().at(0).toObject().value("text").toString(), QStringLiteral("LogFiles"));
    // Remote archives are named with a "Remote:" prefix and their server path, both in the recent
    // list and as the display name.
    EXPECT_EQ(o.value("mru").toArray().at(0).toString(), QStringLiteral("Remote:cust/12/2024-05-01_10-20-30.zip"));
    EXPECT_EQ(o.value("displayName").toString(), QStringLiteral("Remote:cust/12/2024-05-01_10-20-30.zip"));
    EXPECT_EQ(o.value("local").toString(), temp + QStringLiteral("/2024-05-01_10-20-30.zip"));
    // The customer message is passed through verbatim, CRLF line ends included.
    EXPECT_EQ(o.value("message").toString(), QStringLiteral("Pump A leaks\r\nsince Monday\r\nplease check\r\n"));
    EXPECT_EQ(readFile(temp + QStringLiteral("/2024-05-01_10-20-30.zip")), RemoteServer::instance().runArchiveBytes);
}

// The first contact names the key being trusted on stderr (stdout keeps the JSON answer);
// a customer message that is a link to /dev/zero is not read and the fetch ends.
TEST_F(CliRemote, FirstContactNamesTheKeyAndAnEndlessMessageIsNotRead)
{
    // The files are placed in the server's tree for id 99, beside the data the other tests list.
    const QString folder = RemoteServer::instance().tree + QStringLiteral("/cust/99/");
    writeFile(folder, QStringLiteral("2024-07-01_10-20-30.zip"), RemoteServer::instance().runArchiveBytes);
    QFile::setPermissions(folder + QStringLiteral("2024-07-01_10-20-30.zip"), QFile::ReadOwner | QFile::ReadOther);
    // The message name follows the pattern "UserMessage-" plus the archive's stem plus ".txt".
    // Here it links to an endless source of bytes.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("UserMessage-2024-07-01_10-20-30.txt")));
    const QString temp = dir.path() + QStringLiteral("/temp");
    const CliResult r =
        runCli(QStringList{"remote", "fetch", "cust/99/2024-07-01_10-20-30.zip", "--temp", temp} + server());
    // The files are removed before any ASSERT can return early, so the shared server tree is left
    // as the other tests expect.
    QFile::remove(folder + QStringLiteral("UserMessage-2024-07-01_10-20-30.txt"));
    QFile::remove(folder + QStringLiteral("2024-07-01_10-20-30.zip"));
    ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_EQ(json(r).value("message").toString(), QString());
    // The fresh configuration folder makes this a first contact, so the key's fingerprint must be
    // named on stderr.
    EXPECT_TRUE(r.err.contains(RemoteServer::instance().server.fingerprint().toUtf8())) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("now trusted")) << r.err.toStdString();

    // The second run reuses the same configuration folder, so the host key is already recorded.
    const CliResult again = runCli(QStringList{"remote", "list", "cust"} + server());
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.err.contains("now trusted")) << again.err.toStdString(); // known since
}

TEST_F(CliRemote, FailuresPrintTheProgramsTextAndNeverThePassword)
{
    // A missing archive exits with status 1, and the error text is still returned as JSON on
    // stdout.
    const CliResult missing =
        runCli(QStringList{"remote", "fetch", "cust/12/missing.zip", "--temp", dir.path()} + server());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(json(missing).value("error").toString().startsWith(QStringLiteral("Download error!\n")))
        << missing.out.toStdString();

    // Overrides SetUp's password for the rest of this test; TearDown removes it.
    qputenv("RUNSCOPE_PASSWORD", "wrong-password-123");
    const CliResult refused = runCli(QStringList{"remote", "list", "cust"} + server());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(json(refused).value("error").toString().startsWith(QStringLiteral("Remote connection error!\n")))
        << refused.out.toStdString();
    // The rejected password must not be echoed on either stream.
    EXPECT_FALSE(refused.out.contains("wrong-password-123"));
    EXPECT_FALSE(refused.err.contains("wrong-password-123"));
}

} // namespace
