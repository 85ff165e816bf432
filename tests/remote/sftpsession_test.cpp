// The SFTP session against a real OpenSSH server: listing, paths, downloads, host keys.
#include "remote/sftpsession.h"
#include "remotefixture.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace runscope;
using namespace runscope::test;

namespace {

SftpOptions optionsFor(const SshServer &server, const QString &knownHosts)
{
    SftpOptions o;
    o.host = QStringLiteral("127.0.0.1");
    o.port = server.port();
    o.user = SshServer::user();
    o.password = server.password().toLatin1();
    o.knownHostsFile = knownHosts;
    o.connectSeconds = 10;
    o.stallSeconds = 10;
    return o;
}

// `remote` is one server shared by the whole program, while `dir` and with it the known_hosts file
// are new for each test. So each test's first open() is a first contact.
class Session : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_SERVER(); }
    RemoteServer &remote = RemoteServer::instance();
    QTemporaryDir dir;
    // The config folder does not exist yet; the first open() has to create it for the
    // trust-on-first-use record to be read back.
    QString knownHosts = dir.path() + QStringLiteral("/config/known_hosts");
};

TEST_F(Session, ListsEntriesWithSizesAndResolvesPaths)
{
    SftpSession s;
    s.open(optionsFor(remote.server, knownHosts));
    ASSERT_TRUE(s.active());
    std::vector<SftpEntry> entries = s.listDirectory(QStringLiteral("cust/12"));
    // Sorted because the server's listing order is not fixed. QString compares code units, so
    // digits come before capitals and capitals before lower case: "2024-..." first, "readme.txt"
    // after "UserMessage-...".
    std::sort(entries.begin(), entries.end(), [](const SftpEntry &a, const SftpEntry &b) { return a.name < b.name; });
    QStringList names;
    for (const SftpEntry &e : entries)
        names << e.name;
    // Seven names and no "." or "..": the listing leaves those out. Other tests remove the files
    // they add to cust/12 and cust/99 so this list stays exact.
    EXPECT_EQ(names,
              QStringList({"2024-05-01_10-20-30.zip", "ABCDEFGHIJKLMNOPQR.zip", "UserMessage-2024-05-01_10-20-30.txt",
                           "UserMessage-BCDEFGHIJKLMNOPQR.txt", "readme.txt", "small-1023.ZIP", "small-1024.zip"}));
    const auto size = [&](const char *name) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const SftpEntry &e) { return e.name == QLatin1String(name); })
            ->size;
    };
    // Sizes on both sides of 1024 show that the size comes from the server's attributes exactly.
    EXPECT_EQ(size("small-1023.ZIP"), 1023u);
    EXPECT_EQ(size("small-1024.zip"), 1024u);

    // The server starts sessions in the tree, so the relative path resolves to tree + "/cust/12".
    EXPECT_EQ(s.requestAbsolutePath(QStringLiteral("cust/12")), remote.tree + QStringLiteral("/cust/12"));
    EXPECT_TRUE(s.fileExists(QStringLiteral("cust/12/readme.txt")));
    EXPECT_FALSE(s.fileExists(QStringLiteral("cust/12/missing.txt")));
    EXPECT_FALSE(s.fileExists(QStringLiteral("cust/12"))); // a folder is no file
    // Listing a missing folder must throw, with a non-zero code and a message that does not hold
    // the password.
    try {
        s.listDirectory(QStringLiteral("cust/none"));
        FAIL();
    } catch (const SftpError &e) {
        EXPECT_NE(e.code(), 0);
        EXPECT_FALSE(e.text().contains(remote.server.password()));
    }
    s.close(false);
    EXPECT_FALSE(s.active());
    // A second close() on an inactive session, even with the other flag, must neither throw nor
    // change anything.
    s.close(true); // closing what is closed does nothing

    // trust on first use: the host's key is recorded in OpenSSH's format
    const QByteArray recorded = readFile(knownHosts);
    // The default host key type of SshServer::start() is ed25519, and the non-default port puts
    // the host in brackets.
    EXPECT_TRUE(recorded.startsWith(QStringLiteral("[127.0.0.1]:%1 ssh-ed25519 ").arg(remote.server.port()).toLatin1()))
        << recorded.toStdString();
}

TEST_F(Session, PipelinedDownloadIsByteExactWithProgressAndReplacesTheOldFile)
{
    // 5 MiB plus 777 bytes: many reads, and a size that is no multiple of a power-of-two block, so
    // the last read is a short one. Seed 7 makes the content repeatable.
    QByteArray data(5 * 1024 * 1024 + 777, Qt::Uninitialized);
    QRandomGenerator rng(7);
    rng.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    writeFile(remote.tree, QStringLiteral("cust/12/data.bin"), data);
    // The server runs as the test account, which is "other" to this file, so others must be able
    // to read it.
    QFile::setPermissions(remote.tree + QStringLiteral("/cust/12/data.bin"), QFile::ReadOwner | QFile::ReadOther);
    const QString local = dir.path() + QStringLiteral("/data.bin");
    // An older local file with other content, which the download has to replace whole.
    writeFile(dir.path(), QStringLiteral("data.bin"), "older copy");

    SftpSession s;
    s.open(optionsFor(remote.server, knownHosts));
    std::uint64_t lastTotal = 0;
    std::uint64_t lastCurrent = 0;
    int calls = 0;
    // The callback gets (total, current); current must never go back.
    s.downloadFile(QStringLiteral("cust/12/data.bin"), local, [&](std::uint64_t total, std::uint64_t current) {
        EXPECT_GE(current, lastCurrent);
        lastTotal = total;
        lastCurrent = current;
        ++calls;
    });
    EXPECT_EQ(readFile(local), data);
    EXPECT_EQ(lastTotal, static_cast<std::uint64_t>(data.size()));
    EXPECT_EQ(lastCurrent, lastTotal);
    // More than 10 calls for about 5 MiB: progress comes during the transfer, not once at the end.
    EXPECT_GT(calls, 10);
    // Hidden files are listed too, so no temporary file is left beside the result.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"data.bin"}));

    // a missing file fails and leaves the earlier copy alone
    EXPECT_THROW(s.downloadFile(QStringLiteral("cust/12/missing.zip"), local), SftpError);
    EXPECT_EQ(readFile(local), data);
    // Removed from the shared tree so the listing test still sees its seven names.
    QFile::remove(remote.tree + QStringLiteral("/cust/12/data.bin"));
}

TEST_F(Session, WrongPasswordIsRefusedWithoutShowingIt)
{
    SftpSession s;
    SftpOptions o = optionsFor(remote.server, knownHosts);
    o.password = "not-the-password";
    try {
        s.open(o);
        FAIL();
    } catch (const SftpError &e) {
        EXPECT_EQ(e.code(), sftpcode::kAuthFailed);
        EXPECT_TRUE(e.text().contains(QStringLiteral("Authentication failed"))) << e.text().toStdString();
        // The rejected password must not be echoed in the message.
        EXPECT_FALSE(e.text().contains(QStringLiteral("not-the-password")));
    }
    EXPECT_FALSE(s.active());
}

TEST_F(Session, NothingListensIsAConnectionError)
{
    SftpSession s;
    SftpOptions o = optionsFor(remote.server, knownHosts);
    // Port 1 on the local host: the connection is refused before any SSH exchange starts.
    o.port = 1; // nothing listens there
    EXPECT_THROW(s.open(o), SftpError);
    EXPECT_FALSE(s.active());
}

// A server of its own: its host key changes between connections.
TEST_F(Session, ChangedOrOtherTypeHostKeyIsRefusedWithItsFingerprint)
{
    // A server of its own, so regenerating host keys does not affect the shared one. Its port
    // stays the same across restarts, so every open() below meets the same known_hosts entry.
    SshServer server;
    ASSERT_TRUE(server.start(remote.tree));
    SftpSession s;
    s.open(optionsFor(server, knownHosts));
    // Non-empty only on the open() that recorded the key; the second open() finds it known and
    // returns an empty string.
    EXPECT_EQ(s.newHostKeyFingerprint(), server.fingerprint()); // first contact: the key now trusted
    s.close(false);
    s.open(optionsFor(server, knownHosts));
    EXPECT_EQ(s.newHostKeyFingerprint(), QString()); // known since
    s.close(false);
    const QByteArray recorded = readFile(knownHosts);

    struct Case {
        const char *type;
        const char *words;
    };
    // A new ed25519 key replaces the recorded key of the same type; an rsa key is of another type
    // than the recorded ed25519 one. Each gets its own wording.
    for (const Case c : {Case{"ed25519", "has changed"}, Case{"rsa", "is of a different type"}}) {
        ASSERT_TRUE(server.start(remote.tree, QString::fromLatin1(c.type), true));
        try {
            s.open(optionsFor(server, knownHosts));
            FAIL() << c.type;
        } catch (const SftpError &e) {
            EXPECT_EQ(e.code(), sftpcode::kHostKeyRefused);
            EXPECT_TRUE(e.text().contains(QStringLiteral("[127.0.0.1]:%1").arg(server.port())))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QLatin1String(c.words))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(server.fingerprint())) << e.text().toStdString();
            // the file and line to delete when the change is expected
            EXPECT_TRUE(e.text().contains(QStringLiteral("delete line 1 of ") + knownHosts)) << e.text().toStdString();
        }
        EXPECT_FALSE(s.active());
        // A refused key must leave the file unchanged, with no new line added.
        EXPECT_EQ(readFile(knownHosts), recorded); // the record stays as it was
    }
}

TEST_F(Session, ServerKilledMidDownloadFailsAndLeavesNoFile)
{
    // 64 MiB is large enough that the transfer is still running when the connection is killed at
    // its first progress.
    writeFile(remote.tree, QStringLiteral("cust/12/big.bin"), QByteArray(64 * 1024 * 1024, 'b'));
    QFile::setPermissions(remote.tree + QStringLiteral("/cust/12/big.bin"), QFile::ReadOwner | QFile::ReadOther);
    SshServer server;
    ASSERT_TRUE(server.start(remote.tree));
    SftpSession s;
    s.open(optionsFor(server, knownHosts));
    const QString local = dir.path() + QStringLiteral("/big.bin");
    bool killed = false;
    try {
        // The first call with data kills the connection processes; `killed` makes sure the signal
        // is sent once.
        s.downloadFile(QStringLiteral("cust/12/big.bin"), local, [&](std::uint64_t, std::uint64_t current) {
            if (current > 0 && !killed) {
                killed = true;
                server.signalConnections(SIGKILL);
            }
        });
        FAIL() << "the download did not fail";
    } catch (const SftpError &e) {
        EXPECT_EQ(e.code(), sftpcode::kConnectionReset) << e.text().toStdString();
    }
    EXPECT_TRUE(killed);
    // The failed download leaves neither the target nor a partial or hidden file.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    s.close(false);
    QFile::remove(remote.tree + QStringLiteral("/cust/12/big.bin"));
}

// KnownHostsLine returns the 1-based line of the entry for host and port, counting comment and
// blank lines. Port 22 matches the bare name and other ports match "[host]:port". It also matches
// inside comma lists and after an @ marker, and returns 0 when nothing matches or the file is
// missing.
TEST(KnownHosts, TheLineOfAHostIsFoundAmongOthersAndMarkers)
{
    QTemporaryDir dir;
    writeFile(dir.path(), QStringLiteral("known_hosts"),
              "# comment\n"
              "example.org ssh-ed25519 AAAA\n"
              "\n"
              "@cert-authority [10.0.0.1]:2222 ssh-ed25519 AAAA\n"
              "other,[127.0.0.1]:2200 ssh-rsa AAAA\n"
              "127.0.0.1 ssh-ed25519 AAAA\n");
    const QString file = dir.path() + QStringLiteral("/known_hosts");
    EXPECT_EQ(KnownHostsLine(file, QStringLiteral("example.org"), 22), 2);
    EXPECT_EQ(KnownHostsLine(file, QStringLiteral("10.0.0.1"), 2222), 4);
    EXPECT_EQ(KnownHostsLine(file, QStringLiteral("127.0.0.1"), 2200), 5);
    EXPECT_EQ(KnownHostsLine(file, QStringLiteral("127.0.0.1"), 22), 6);
    EXPECT_EQ(KnownHostsLine(file, QStringLiteral("127.0.0.1"), 2201), 0);
    EXPECT_EQ(KnownHostsLine(dir.path() + QStringLiteral("/missing"), QStringLiteral("example.org"), 22), 0);
    EXPECT_TRUE(HostKeyRefusedText(QStringLiteral("h"), 22, QStringLiteral("SHA256:x"), false, file, 0)
                    .contains(QStringLiteral("delete the host's line in ") + file));
}

// Files that have no end, or whose end moves: a link to a device, a folder, a file cut
// short while it is read. Nothing of them stays behind.
TEST_F(Session, OnlyRegularFilesAreFetchedAndNeverPastTheirAnnouncedSize)
{
    const QString folder = remote.tree + QStringLiteral("/cust/99");
    // A link to /dev/zero has no end, and cust/12 is a folder. Both must be refused before
    // anything is written.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.txt")));
    SftpSession s;
    s.open(optionsFor(remote.server, knownHosts));
    const QString local = dir.path() + QStringLiteral("/fetched");
    for (const char *name : {"cust/99/zero.txt", "cust/12"}) {
        try {
            s.downloadFile(QString::fromLatin1(name), local);
            FAIL() << name;
        } catch (const SftpError &e) {
            EXPECT_EQ(e.code(), sftpcode::kNotARegularFile) << name << ": " << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("is not a regular file"))) << e.text().toStdString();
        }
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << name;
    }
    QFile::remove(folder + QStringLiteral("/zero.txt"));

    // a cap fetches the start of a longer file only
    QByteArray data(3 * 1024 * 1024 + 5, Qt::Uninitialized);
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    writeFile(remote.tree, QStringLiteral("cust/99/long.txt"), data);
    QFile::setPermissions(folder + QStringLiteral("/long.txt"), QFile::ReadOwner | QFile::ReadOther);
    // An empty callback and a cap of 1 MiB: only the first 1 MiB of the 3 MiB + 5 byte file is
    // fetched, and no error follows.
    s.downloadFile(QStringLiteral("cust/99/long.txt"), local, {}, 1024 * 1024);
    EXPECT_EQ(readFile(local), data.left(1024 * 1024));

    // a file cut short on the server while it is read: an error, and no partial file
    QFile::remove(local);
    bool cut = false;
    try {
        s.downloadFile(QStringLiteral("cust/99/long.txt"), local, [&](std::uint64_t, std::uint64_t current) {
            if (current > 0 && !cut) {
                cut = true;
                // Cuts the file to 100000 bytes mid-read. The error must then name the announced
                // size, 3145733 bytes.
                QFile::resize(folder + QStringLiteral("/long.txt"), 100 * 1000);
            }
        });
        FAIL() << "a shortened file was taken as whole";
    } catch (const SftpError &e) {
        EXPECT_EQ(e.code(), sftpcode::kChangedOnServer) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("changed on the server"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QString::number(data.size()))) << e.text().toStdString();
    }
    EXPECT_TRUE(cut);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QFile::remove(folder + QStringLiteral("/long.txt"));
}

// Names at the file system's limit, names that are not UTF-8, and a local failure's reason.
TEST_F(Session, LongestNamesAndRawNamesDownloadAndLocalFailuresSayWhy)
{
    // 250 + 4 = 254 bytes, one under the common 255-byte limit for a file name.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".zip"); // 254 bytes
    writeFile(remote.tree, QStringLiteral("cust/99/") + longName, "long");
    // \xff and \xfe never occur in valid UTF-8, so this name cannot pass through a QString
    // unchanged.
    const QByteArray rawName("run-\xff\xfe.zip");
    const QByteArray rawPath = QFile::encodeName(remote.tree) + "/cust/99/" + rawName;
    {
        // bytes that no text conversion keeps: written through the system call
        const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "raw", 3), 3);
        ::close(fd);
    }
    // a+rX gives every account read access, and search access on folders only, so the test account
    // can reach both files.
    QProcess::execute(QStringLiteral("chmod"),
                      {QStringLiteral("-R"), QStringLiteral("a+rX"), remote.tree + QStringLiteral("/cust/99")});

    SftpSession s;
    s.open(optionsFor(remote.server, knownHosts));
    s.downloadFile(QStringLiteral("cust/99/") + longName, dir.path() + QLatin1Char('/') + longName);
    EXPECT_EQ(readFile(dir.path() + QLatin1Char('/') + longName), QByteArray("long"));

    const std::vector<SftpEntry> entries = s.listDirectory(QStringLiteral("cust/99"));
    // Found by its raw bytes, because the decoded name has replacement characters where the
    // invalid bytes were.
    const auto raw =
        std::find_if(entries.begin(), entries.end(), [&](const SftpEntry &e) { return e.rawName == rawName; });
    ASSERT_NE(raw, entries.end());
    EXPECT_TRUE(raw->name.contains(QChar::ReplacementCharacter));
    // Downloaded by the raw byte path, since the decoded name would not name the file on the
    // server.
    s.downloadFile(QByteArray("cust/99/") + raw->rawName, dir.path() + QStringLiteral("/raw.zip"));
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/raw.zip")), QByteArray("raw"));

    // the target is a folder: the download fails and says so
    QDir(dir.path()).mkpath(QStringLiteral("taken/x"));
    try {
        s.downloadFile(QStringLiteral("cust/99/") + longName, dir.path() + QStringLiteral("/taken"));
        FAIL();
    } catch (const SftpError &e) {
        EXPECT_EQ(e.code(), sftpcode::kLocalFile);
        // The system's own reason for the failure is carried in the message.
        EXPECT_TRUE(e.text().contains(QStringLiteral("Is a directory"))) << e.text().toStdString();
    }
    // Only the two earlier downloads are there; the failed one left no file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({longName, "raw.zip"}));
    QFile::remove(remote.tree + QStringLiteral("/cust/99/") + longName);
    ::unlink(rawPath.constData());
}

} // namespace
