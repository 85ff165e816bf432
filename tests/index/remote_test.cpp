// The support server as a source of the run index, against a real OpenSSH server on
// loopback: archives below a root or a connection ID downloaded, indexed under their server
// names and skipped when indexed before; a connection dropped or a server gone mid-run.
#include "clirun.h"
#include "fleet.h"
#include "sshserver.h"
#include "testfiles.h"

#include "index/indexer.h"
#include "index/indexstore.h"
#include "index/sftparchiveserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using namespace runscope;
using namespace runscope::index;
using namespace runscope::test;

namespace {

class AccountCleanup : public ::testing::Environment {
public:
    void TearDown() override { SshServer::removeAccount(); }
};
const auto *const kCleanup = ::testing::AddGlobalTestEnvironment(new AccountCleanup);

// cust/12: a1.zip (two runs), a2.zip (one run), bad.zip (a damaged member), notes.zip (no
// archive at all); cust/7: a copy of a1.zip under another name; cust/readme.txt.
class RemoteIndex : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = SshServer::unavailableReason(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        const Fleet fleet = makeFleet(work.path());
        tree = treeDir.path();
        QDir(tree).mkpath(QStringLiteral("cust/12"));
        QDir(tree).mkpath(QStringLiteral("cust/7"));
        for (const auto &[from, to] : {std::pair{fleet.a1, QStringLiteral("cust/12/a1.zip")},
                                       std::pair{fleet.a2, QStringLiteral("cust/12/a2.zip")},
                                       std::pair{fleet.bad, QStringLiteral("cust/12/bad.zip")},
                                       std::pair{fleet.a1, QStringLiteral("cust/7/again.zip")}})
            ASSERT_TRUE(QFile::copy(from, tree + QLatin1Char('/') + to));
        writeFile(tree, QStringLiteral("cust/12/notes.zip"), "no archive");
        writeFile(tree, QStringLiteral("cust/readme.txt"), "no connection ID");
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), tree});
        ASSERT_TRUE(server.start(tree)) << "sshd did not start";
        db = work.path() + QStringLiteral("/index.sqlite");
    }

    // The server as the window's stored settings name it, without dialogs.
    std::unique_ptr<SftpArchiveServer> archiveServer()
    {
        const QString ini = work.path() + QStringLiteral("/settings.ini");
        QSettings empty(ini, QSettings::IniFormat);
        RemoteConfig config = RemoteConfig::Load(empty);
        config.knownHostsFile = work.path() + QStringLiteral("/known_hosts");
        config.connectSeconds = 10;
        config.stallSeconds = 10;
        ConnectionOverrides o;
        o.host = QStringLiteral("127.0.0.1");
        o.port = QString::number(server.port());
        o.user = SshServer::user();
        o.password = server.password().toLatin1();
        return std::make_unique<SftpArchiveServer>(SettingsStore(ini), nullptr, o, config);
    }

    AddOutcome add(const QStringList &sources, const AddProgress &progress = {})
    {
        const std::unique_ptr<SftpArchiveServer> s = archiveServer();
        return addToIndex(parseDatabaseAddress(db), sources, 1, progress,
                          RemoteAccess{s.get(), RetryPolicy{3, std::chrono::milliseconds(50)}});
    }

    static QStringList failedSources(const AddOutcome &o)
    {
        QStringList sources;
        for (const FailedSource &f : o.failed)
            sources << f.source;
        return sources;
    }

    QTemporaryDir work, treeDir;
    QString tree, db;
    SshServer server;
};

TEST_F(RemoteIndex, CliIndexesARootThroughTheStoredConnectionAndSkipsWhatItHas)
{
    // The stored connection settings of the program, in a configuration folder of our own.
    qputenv("XDG_CONFIG_HOME", work.path().toUtf8());
    qputenv("RUNSCOPE_PASSWORD", server.password().toUtf8());
    const QString conf = work.path() + QStringLiteral("/Corvane/Runscope2.conf");
    writeFile(QFileInfo(conf).path(), QStringLiteral("Runscope2.conf"),
              QStringLiteral("[RSConnectionProperties]\nHost=127.0.0.1\nPort=%1\nUser=%2\n")
                  .arg(server.port())
                  .arg(SshServer::user())
                  .toUtf8());
    const QString dbArg = QStringLiteral("sqlite:") + db;

    // One worker: which of two archives with the same bytes is indexed first, and which is
    // skipped, depends on the order only when they are not downloaded at the same time.
    const CliResult first = runCli({"index", "add", "remote:cust", "--db", dbArg, "--jobs", "1"});
    ASSERT_EQ(first.exitCode, 0) << first.out.constData() << first.err.constData();
    const QJsonObject out = QJsonDocument::fromJson(first.out).object();
    EXPECT_EQ(out.value("added").toInt(), 3) << first.out.constData();
    EXPECT_EQ(out.value("skipped").toInt(), 2) << "cust/7/again.zip has a1.zip's bytes";
    const QJsonArray failed = out.value("failed").toArray();
    ASSERT_EQ(failed.size(), 2) << first.out.constData();
    EXPECT_EQ(failed[0].toObject().value("source").toString(), QStringLiteral("remote:cust/12/bad.zip"));
    EXPECT_EQ(failed[0].toObject().value("error").toString(),
              QStringLiteral("Damaged archive member: LogFiles/RunB/Pump B.txt"));
    EXPECT_EQ(failed[1].toObject().value("source").toString(), QStringLiteral("remote:cust/12/notes.zip"));
    EXPECT_EQ(failed[1].toObject().value("error").toString(),
              QStringLiteral("Not a readable zip archive: remote:cust/12/notes.zip"));

    // Found under the server's names, with the run folder inside the archive.
    const CliResult found = runCli({"index", "find", "source~remote:cust/12/a1", "--json", "--db", dbArg});
    QStringList runs;
    for (const QJsonValue &r : QJsonDocument::fromJson(found.out).array())
        runs << r.toObject().value("source").toString() + QLatin1Char(' ') + r.toObject().value("run").toString();
    EXPECT_EQ(runs, QStringList({"remote:cust/12/a1.zip LogFiles/RunA", "remote:cust/12/a1.zip LogFiles/RunB"}))
        << found.out.constData();

    // One connection ID again: everything readable is known by its size and hash.
    const CliResult again = runCli({"index", "add", "remote:cust/12/", "--db", dbArg});
    const QJsonObject second = QJsonDocument::fromJson(again.out).object();
    EXPECT_EQ(second.value("added").toInt(), 0) << again.out.constData();
    EXPECT_EQ(second.value("skipped").toInt(), 3);
    qunsetenv("RUNSCOPE_PASSWORD");
}

TEST_F(RemoteIndex, ADroppedConnectionIsMadeAgainAndTheRunGoesOn)
{
    bool dropped = false;
    const AddOutcome o = add({QStringLiteral("remote:cust/12")}, [&](int done, int, const QString &) {
        if (done == 1 && !dropped) {
            dropped = true;
            server.signalConnections(SIGKILL);
        }
    });
    EXPECT_TRUE(dropped);
    EXPECT_EQ(o.added, 3);
    EXPECT_EQ(failedSources(o), QStringList({"remote:cust/12/bad.zip", "remote:cust/12/notes.zip"}));
}

TEST_F(RemoteIndex, AServerGoneMidRunFailsTheRestOneByOne)
{
    const AddOutcome o = add({QStringLiteral("remote:cust/12")}, [&](int done, int, const QString &) {
        if (done == 1)
            server.stop();
    });
    EXPECT_EQ(o.added, 2); // a1.zip, fetched before the server went
    ASSERT_EQ(failedSources(o),
              QStringList({"remote:cust/12/a2.zip", "remote:cust/12/bad.zip", "remote:cust/12/notes.zip"}));
    for (const FailedSource &f : o.failed)
        EXPECT_TRUE(f.error.startsWith(QStringLiteral("Remote connection error!\n"))) << f.error.toStdString();

    // Back again: the next run fetches what failed.
    ASSERT_TRUE(server.start(tree));
    const AddOutcome next = add({QStringLiteral("remote:cust/12")});
    EXPECT_EQ(next.added, 1);
    EXPECT_EQ(next.skipped, 2);
}

TEST_F(RemoteIndex, AnUnreachableServerFailsTheSource)
{
    server.stop();
    const AddOutcome o = add({QStringLiteral("remote:cust/12"), QStringLiteral("remote:")});
    ASSERT_EQ(o.failed.size(), 2u);
    EXPECT_EQ(o.failed[0].source, QStringLiteral("remote:"));
    EXPECT_EQ(o.failed[0].error, QStringLiteral("Not a remote:ROOT[/ID] source"));
    EXPECT_TRUE(o.failed[1].error.startsWith(QStringLiteral("Remote connection error!\n")))
        << o.failed[1].error.toStdString();
}

} // namespace
