/*
 * Builds the one support server of the test program the first time it is used. If SshServer can
 * run here, the constructor lays out a temporary tree of connection-ID folders, plain files and a
 * zip archive, then starts sshd on that tree. Otherwise it records the reason that REQUIRE_SERVER
 * reports when a test skips. A global test environment stops that server and removes the throwaway
 * account after all tests, and RemoteServerStarted tells it whether the server was set up.
 */
#include "remotefixture.h"

#include "testfiles.h"
#include "ziptools.h"

#include <QDir>
#include <QFile>

namespace runscope::test {

namespace {

// Writes size bytes of 'x'. The 1023- and 1024-byte files show as 0 and 1 kb in the listing.
void sizedFile(const QString &path, qint64 size)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(QByteArray(size, 'x'));
}

// Deletes the throwaway account when the test program ends.
class AccountCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        if (RemoteServerStarted)
            RemoteServer::instance().server.stop();
        SshServer::removeAccount();
    }
    static inline bool RemoteServerStarted = false;
};
// The environment is registered during static start-up, and gtest runs its TearDown after the last
// test.
const auto *const kCleanup = ::testing::AddGlobalTestEnvironment(new AccountCleanup);

} // namespace

// A function-local static, so the tree and sshd are built only by the first test that asks for
// them.
RemoteServer &RemoteServer::instance()
{
    static RemoteServer server;
    return server;
}

RemoteServer::RemoteServer()
{
    skipReason = SshServer::unavailableReason();
    if (!skipReason.isEmpty())
        return;
    // Set before the tree is built, so the teardown stops the server even when a later step fails.
    AccountCleanup::RemoteServerStarted = true;
    tree = treeDir.path();
    QFile::setPermissions(tree, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                    QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QDir d(tree);
    // The numeric names, together with the file 100, are the connection IDs, while 12a and
    // notes.txt are not. internal-sj holds no numeric folder, so its root lists its own archive.
    for (const char *folder : {"cust/0012", "cust/12", "cust/12a", "cust/99", "internal/7", "internal-sj/abc"})
        d.mkpath(QString::fromLatin1(folder));
    writeFile(tree, QStringLiteral("cust/100"), "a file with a numeric name");
    writeFile(tree, QStringLiteral("cust/notes.txt"), "not an ID");
    writeFile(tree, QStringLiteral("cust/0012/old.zip"), "old");
    sizedFile(tree + QStringLiteral("/cust/12/small-1023.ZIP"), 1023);
    sizedFile(tree + QStringLiteral("/cust/12/small-1024.zip"), 1024);
    writeFile(tree, QStringLiteral("cust/12/readme.txt"), "not an archive");
    // base names of 18 and 19 characters; only the second has its customer message looked up
    writeFile(tree, QStringLiteral("cust/12/ABCDEFGHIJKLMNOPQR.zip"), "18");
    writeFile(tree, QStringLiteral("cust/12/UserMessage-BCDEFGHIJKLMNOPQR.txt"), "never shown");
    writeFile(tree, QStringLiteral("cust/12/UserMessage-2024-05-01_10-20-30.txt"), messageText());
    writeFile(tree, QStringLiteral("cust/evil.zip"), "outside the connection ID's folder");
    writeFile(tree, QStringLiteral("internal-sj/direct.zip"), "in the root itself");

    // A real archive of one run, made with the zip tool.
    QTemporaryDir src;
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/Pump A.txt"), "10:00:00 1.0 2.0\r\n");
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/commandLog.txt"), "x\r\n");
    const QString archive = tree + QStringLiteral("/cust/12/") + runArchive();
    zipWithTool(src.path(), archive, {QStringLiteral("LogFiles")});
    // Downloads in the tests are compared against these bytes.
    runArchiveBytes = readFile(archive);
    // Readable for the account that serves the tree.
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), tree});

    running = server.start(tree);
    if (!running)
        skipReason = QStringLiteral("sshd did not start");
}

} // namespace runscope::test
