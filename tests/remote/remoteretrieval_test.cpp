// The remote commands end to end against the real server: browsing, customer messages,
// download and opening, the recently-used entry, wrong passwords, dead and stalled servers.
#include "app/remoteretrieval.h"
#include "remotefixture.h"

#include "app/mrulist.h"
#include "app/opendataset.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "logdata/logfilenames.h"
#include "logdata/seams.h"
#include "remote/connectionsettings.h"
#include "remote/tcrypt.h"
#include "testfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <QProcess>
#include <QSettings>

#include <csignal>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Stored passwords are enciphered with this key text. It must match config.cipherKeyText for a
// stored password to be read back.
const QByteArray kSettingsKey = "Runtime Vireolink7";

// Records each prompt, then answers it from the front of its queue. An empty queue answers no
// fields to a connection prompt and Cancel to a browse dialog, so a test that queues nothing
// refuses every dialog.
class ScriptedRemoteUi : public RemoteUi {
public:
    std::optional<ConnectionFields> askConnection(const ConnectionFields &shown) override
    {
        connectionShown.push_back(shown);
        if (connectionAnswers.empty())
            return std::nullopt;
        auto answer = connectionAnswers.front();
        connectionAnswers.pop_front();
        return answer;
    }
    // FormShow runs before the script, so the script finds the lists already loaded, as they would
    // be in a shown dialog.
    RemoteDialogResult showRemoteDialog(RemoteBrowse &browse) override
    {
        ++dialogs;
        captions << browse.caption();
        browse.FormShow();
        if (dialogScript.empty())
            return RemoteDialogResult::Cancel;
        auto script = dialogScript.front();
        dialogScript.pop_front();
        return script(browse);
    }
    // Tests set onProgress to act on the server in the middle of a download.
    void progress(std::uint64_t total, std::uint64_t current) override
    {
        if (onProgress)
            onProgress(total, current);
    }

    std::deque<std::optional<ConnectionFields>> connectionAnswers;
    std::vector<ConnectionFields> connectionShown;
    std::deque<std::function<RemoteDialogResult(RemoteBrowse &)>> dialogScript;
    std::function<void(std::uint64_t, std::uint64_t)> onProgress;
    int dialogs = 0;
    QStringList captions;
};

QStringList namesOf(const RemoteBrowse &b)
{
    QStringList names;
    for (const SftpEntry &e : b.items)
        names << e.name + QLatin1Char(' ') + SizeInKb(e.size);
    return names;
}

// Gives the position of a listed name, or -1 when it is not listed.
int indexOf(const RemoteBrowse &b, const QString &name)
{
    for (std::size_t i = 0; i < b.items.size(); ++i)
        if (b.items[i].name == name)
            return static_cast<int>(i);
    return -1;
}

class Retrieval : public ::testing::Test {
protected:
    // The known-hosts file lies in this test's folder, so each test starts without a trusted key.
    // No vault is given, so a typed password goes through the confirmation. The open callback
    // builds a DataSetOpener for each open, on the shared tree, recently-used list and temporary
    // folder.
    void SetUp() override
    {
        REQUIRE_SERVER();
        config.defaultHost = QStringLiteral("127.0.0.1");
        config.cipherKeyText = kSettingsKey;
        config.stallSeconds = 4; // short, yet longer than any pause of a busy machine
        config.connectSeconds = 10;
        config.knownHostsFile = dir.path() + QStringLiteral("/config/known_hosts");
        modes.expertMode = true;
        retrieval = std::make_unique<RemoteRetrieval>(
            RemoteEnvironment{store,
                              nullptr,
                              ports,
                              ui,
                              temp,
                              [this](const QString &path, const QString &entry) {
                                  DataSetOpener opener(OpenContext{tree, mru, known, true, temp, ports, host});
                                  opener.OpenDataSet(path, entry);
                              },
                              {},
                              config});
    }
    // Stores the password enciphered, as the settings hold it. It uses the shared server's port
    // unless port names a server of the test's own.
    void storePassword(const QByteArray &plain, int port = 0)
    {
        ConnectionSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = QString::number(port ? port : remote().server.port());
        s.user = SshServer::user();
        s.password = plain;
        EncryptText(s.password, kSettingsKey);
        QSettings settings(store.open()->fileName(), QSettings::IniFormat);
        WriteConnectionSettings(settings, s);
    }
    static RemoteServer &remote() { return RemoteServer::instance(); }
    // The fields a user would type to reach the shared server.
    RemoteUi::ConnectionFields rightFields() const
    {
        return {QStringLiteral("127.0.0.1"), QString::number(remote().server.port()), SshServer::user(),
                remote().server.password().toLatin1()};
    }
    // Hidden files count too, so a leftover partial download would show up here.
    QStringList tempFiles() const { return QDir(temp).entryList(QDir::Files | QDir::Hidden); }

    // dir comes first because temp and store are built from its path. retrieval comes last, after
    // everything it refers to.
    QTemporaryDir dir;
    QString temp = dir.path() + QStringLiteral("/temp");
    SettingsStore store{dir.path() + QStringLiteral("/settings.ini")};
    RemoteConfig config;
    ScriptedPorts ports;
    ScriptedRemoteUi ui;
    StartupModes modes;
    ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model{modes, profile};
    RunTreeNavigation tree{model};
    MruList mru;
    QStringList known = KnownLogFiles(true);
    OpenHost host;
    std::unique_ptr<RemoteRetrieval> retrieval;
};

// The ID list mixes folders with the file 100 and is sorted as text, so 0012 comes before 100 and
// 12. Selecting the run archive loads its message with every line end turned into CR LF, plus one
// added at the end.
TEST_F(Retrieval, BrowsesIdsAndArchivesShowsTheMessageDownloadsAndOpens)
{
    storePassword(remote().server.password().toLatin1());
    const QString run = RemoteServer::runArchive();
    ui.dialogScript.push_back([&](RemoteBrowse &b) {
        // numeric entries, files and folders alike, sorted as text; the first one is shown
        EXPECT_EQ(b.customers, QStringList({"0012", "100", "12", "99"}));
        EXPECT_EQ(b.customerText, QStringLiteral("0012"));
        EXPECT_EQ(namesOf(b), QStringList({"old.zip 0"}));
        b.CboCustomersChange(QStringLiteral("12"));
        EXPECT_EQ(namesOf(b), QStringList({"2024-05-01_10-20-30.zip 0", "ABCDEFGHIJKLMNOPQR.zip 0", "small-1023.ZIP 0",
                                           "small-1024.zip 1"}));
        b.ListViewColumnClick(QStringLiteral("Name")); // descending names
        EXPECT_EQ(b.items.front().name, QStringLiteral("small-1024.zip"));
        b.ListViewColumnClick(QStringLiteral("size [kb]")); // sizes, opposite to the last name sort: ascending
        // The order follows the sizes rather than the names, so the two-byte
        // ABCDEFGHIJKLMNOPQR.zip leads although three entries show 0 kb.
        EXPECT_EQ(namesOf(b), QStringList({"ABCDEFGHIJKLMNOPQR.zip 0", "2024-05-01_10-20-30.zip 0", "small-1023.ZIP 0",
                                           "small-1024.zip 1"}));

        EXPECT_FALSE(b.openEnabled);
        b.ListViewSelectItem(indexOf(b, run), true);
        EXPECT_TRUE(b.openEnabled);
        EXPECT_EQ(b.memo, QStringLiteral("Pump A leaks\r\nsince Monday\r\nplease check\r\n"));
        b.ListViewSelectItem(indexOf(b, QStringLiteral("ABCDEFGHIJKLMNOPQR.zip")), true);
        EXPECT_EQ(b.memo, QStringLiteral("Pump A leaks\r\nsince Monday\r\nplease check\r\n")); // 18 characters: kept
        b.ListViewSelectItem(indexOf(b, run), true);
        return RemoteDialogResult::Open;
    });
    retrieval->OpenRemoteRun(QStringLiteral("cust"));

    // The stored password worked, so there is no prompt and no message. The archive lands in the
    // temporary folder with the server's bytes and is recorded as Remote:cust/12/ plus its name.
    // It opens as one run under LogFiles, and the session is closed afterwards.
    EXPECT_EQ(ports.messages, QStringList());
    EXPECT_EQ(ui.connectionShown.size(), 0u);
    EXPECT_EQ(ui.captions, QStringList({"Open remote log files in /cust"}));
    EXPECT_EQ(readFile(temp + QLatin1Char('/') + run), remote().runArchiveBytes);
    EXPECT_EQ(mru.entries(), QStringList({QStringLiteral("Remote:cust/12/") + run}));
    ASSERT_TRUE(model.findTopLevel(QStringLiteral("LogFiles")));
    EXPECT_EQ(model.findTopLevel(QStringLiteral("LogFiles"))->children.size(), 1u);
    EXPECT_TRUE(ports.status.contains(QStringLiteral("Downloading Remote:cust/12/") + run +
                                      QStringLiteral(", please wait...")));
    EXPECT_FALSE(retrieval->session().active());
    EXPECT_FALSE(retrieval->running());

    // The recently-used entry downloads the same archive again and opens it under the same name.
    QFile::remove(temp + QLatin1Char('/') + run);
    retrieval->ReopenRemoteEntry(mru.entries().first());
    EXPECT_EQ(ports.messages, QStringList());
    EXPECT_EQ(readFile(temp + QLatin1Char('/') + run), remote().runArchiveBytes);
    EXPECT_EQ(mru.entries(), QStringList({QStringLiteral("Remote:cust/12/") + run}));
    EXPECT_FALSE(retrieval->session().active());
}

// Open with nothing selected downloads nothing and shows the browse dialog again. Cancel there
// ends the command with nothing opened or recorded.
TEST_F(Retrieval, RootWithoutIdsListsItsOwnArchivesAndOpenWithoutSelectionReconnects)
{
    storePassword(remote().server.password().toLatin1());
    ui.dialogScript.push_back([&](RemoteBrowse &b) {
        EXPECT_TRUE(b.customers.isEmpty());
        EXPECT_EQ(namesOf(b), QStringList({"direct.zip 0"}));
        return RemoteDialogResult::Open; // nothing selected
    });
    ui.dialogScript.push_back([&](RemoteBrowse &) { return RemoteDialogResult::Cancel; });
    retrieval->OpenRemoteRun(QStringLiteral("internal-sj"));
    EXPECT_EQ(ui.dialogs, 2) << ports.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(mru.entries().isEmpty());
    EXPECT_TRUE(ports.messages.isEmpty());
}

// With no stored password the connection prompt opens at once, showing the configured host, port
// 22 and user rscorvane. Its empty answer queue refuses the prompt, so no browse dialog follows.
TEST_F(Retrieval, NoStoredPasswordShowsTheSettingsDialogWithoutMessage)
{
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    EXPECT_TRUE(ports.messages.isEmpty());
    ASSERT_EQ(ui.connectionShown.size(), 1u);
    EXPECT_EQ(ui.connectionShown[0].host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(ui.connectionShown[0].port, QStringLiteral("22"));
    EXPECT_EQ(ui.connectionShown[0].user, QStringLiteral("rscorvane"));
    EXPECT_EQ(ui.dialogs, 0);
}

// The stored wrong password fails first, giving one error message that does not contain the
// password. The prompt then shows the stored port and an empty password box, the typed fields
// connect, and the browse dialog opens.
TEST_F(Retrieval, WrongPasswordShowsTheErrorThenTheSettingsDialogAndTheTypedOneIsStored)
{
    storePassword("wrong-password");
    ui.connectionAnswers.push_back(rightFields());
    ports.confirmAnswers.push_back(false); // no keychain: store it enciphered rather than for this session only
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    ASSERT_EQ(ports.confirmations.size(), 1);
    EXPECT_TRUE(ports.confirmations[0].startsWith(QStringLiteral("No keychain answered")))
        << ports.confirmations[0].toStdString();
    EXPECT_EQ(ports.errors, ports.messages); // shown with the error icon
    ASSERT_EQ(ports.messages.size(), 1);
    EXPECT_TRUE(ports.messages[0].startsWith(QStringLiteral("Remote connection error!\nAuthentication failed")))
        << ports.messages[0].toStdString();
    EXPECT_FALSE(ports.messages[0].contains(QStringLiteral("wrong-password")));
    ASSERT_EQ(ui.connectionShown.size(), 1u);
    EXPECT_TRUE(ui.connectionShown[0].password.isEmpty()); // the stored password is never shown
    EXPECT_EQ(ui.connectionShown[0].port, QString::number(remote().server.port()));
    EXPECT_EQ(ui.dialogs, 1); // connected with the typed password

    // stored enciphered (no keychain here): the same bytes as the cipher gives
    QSettings settings(store.open()->fileName(), QSettings::IniFormat);
    // Declining the confirmation stores exactly EncryptText's output for the typed password, and
    // the file never holds the plain text.
    QByteArray stored = settings.value(QStringLiteral("RSConnectionProperties/Password")).toByteArray();
    QByteArray expected = remote().server.password().toLatin1();
    EncryptText(expected, kSettingsKey);
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(QFile(store.open()->fileName()).open(QIODevice::ReadOnly) &&
                 readFile(store.open()->fileName()).contains(remote().server.password().toLatin1()));
    // a file that holds a secret is for its owner's eyes only, also after later writes
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFile::permissions(store.open()->fileName()), ownerOnly);
    // A later, unrelated write keeps the owner-only permissions.
    store.open()->setValue(QStringLiteral("Other/Value"), 1);
    EXPECT_EQ(QFile::permissions(store.open()->fileName()), ownerOnly);
}

// The empty confirmation queue gives the default answer, which keeps the typed password in memory
// only. The stored password is cleared while the port is saved. A second open then connects with
// the kept password without a prompt.
TEST_F(Retrieval, WithoutAKeychainATypedPasswordIsKeptForThisSessionByDefault)
{
    storePassword("wrong-password");
    ui.connectionAnswers.push_back(rightFields());
    ui.dialogScript.push_back([&](RemoteBrowse &) { return RemoteDialogResult::Cancel; });
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    ASSERT_EQ(ports.confirmations.size(), 1); // answered with the default
    EXPECT_EQ(ui.dialogs, 1);
    // nothing of the password on disk, the old one gone too
    QSettings settings(store.open()->fileName(), QSettings::IniFormat);
    EXPECT_TRUE(settings.value(QStringLiteral("RSConnectionProperties/Password")).toByteArray().isEmpty());
    EXPECT_EQ(settings.value(QStringLiteral("RSConnectionProperties/Port")).toInt(), remote().server.port());
    // yet this session connects with it again without asking
    ports.messages.clear();
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    EXPECT_EQ(ui.connectionShown.size(), 1u);
    EXPECT_EQ(ui.dialogs, 2);
    EXPECT_TRUE(ports.messages.isEmpty()) << ports.messages.join('|').toStdString();
}

// The first connection trusts the server's key and says so in the status together with its
// fingerprint. The second connection finds the key in the known-hosts file and reports nothing.
TEST_F(Retrieval, FirstContactShowsTheTrustedFingerprint)
{
    storePassword(remote().server.password().toLatin1());
    ASSERT_TRUE(retrieval->ReconnectRemote(QStringLiteral("cust")));
    retrieval->session().close(false);
    ASSERT_FALSE(ports.status.isEmpty());
    EXPECT_TRUE(ports.status.last().contains(remote().server.fingerprint())) << ports.status.last().toStdString();
    EXPECT_TRUE(ports.status.last().contains(QStringLiteral("now trusted"))) << ports.status.last().toStdString();
    ports.status.clear();
    ASSERT_TRUE(retrieval->ReconnectRemote(QStringLiteral("cust")));
    retrieval->session().close(false);
    EXPECT_TRUE(ports.status.isEmpty()); // known since
}

// A customer message with no end (a link to /dev/zero) or a very long one: the list shows
// at once, with nothing or the first mebibyte.
TEST_F(Retrieval, CustomerMessageIsNeverReadPastItsCap)
{
    storePassword(remote().server.password().toLatin1());
    const QString folder = remote().tree + QStringLiteral("/cust/99/");
    writeFile(folder, QStringLiteral("2024-06-01_10-20-30.zip"), "a");
    writeFile(folder, QStringLiteral("2024-06-02_10-20-30.zip"), "b");
    // Reading the link never ends, so only a cap lets the listing finish. This message shows empty
    // while its archive can still be opened.
    ASSERT_TRUE(
        QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("UserMessage-2024-06-01_10-20-30.txt")));
    QByteArray longMessage;
    while (longMessage.size() < 3 * 1024 * 1024)
        longMessage += "a line of the customer's message\n";
    writeFile(folder, QStringLiteral("UserMessage-2024-06-02_10-20-30.txt"), longMessage);
    QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rX"), folder});
    ui.dialogScript.push_back([&](RemoteBrowse &b) {
        b.CboCustomersChange(QStringLiteral("99"));
        b.ListViewSelectItem(indexOf(b, QStringLiteral("2024-06-01_10-20-30.zip")), true);
        EXPECT_EQ(b.memo, QString());
        EXPECT_TRUE(b.openEnabled);
        b.ListViewSelectItem(indexOf(b, QStringLiteral("2024-06-02_10-20-30.zip")), true);
        // The 3 MiB message is cut to about one mebibyte, and the bounds allow for the CR added
        // before each LF.
        EXPECT_GT(b.memo.size(), 900 * 1024);
        EXPECT_LT(b.memo.size(), 1100 * 1024); // one mebibyte, with CR LF line ends
        EXPECT_TRUE(b.memo.startsWith(QStringLiteral("a line of the customer's message\r\n")));
        return RemoteDialogResult::Cancel;
    });
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_TRUE(ports.messages.isEmpty()) << ports.messages.join('|').toStdString();
    // At most the capped message file stays in the temporary folder.
    EXPECT_TRUE(QDir(temp).entryList(QDir::Files | QDir::Hidden).size() <= 1); // the capped message only
    // The tree is shared by all tests, so the files added here are removed again.
    for (const char *name : {"2024-06-01_10-20-30.zip", "2024-06-02_10-20-30.zip",
                             "UserMessage-2024-06-01_10-20-30.txt", "UserMessage-2024-06-02_10-20-30.txt"})
        QFile::remove(folder + QLatin1String(name));
}

// On the first progress report the 32 MiB file is cut to 50 KiB, so the download gets fewer bytes
// than were announced. It must end in one download error naming the change, with no file left in
// the temporary folder and no recently-used entry.
TEST_F(Retrieval, ArchiveCutShortOnTheServerIsADownloadErrorAndLeavesNoFile)
{
    storePassword(remote().server.password().toLatin1());
    const QString file = remote().tree + QStringLiteral("/cust/99/shrinks.zip");
    writeFile(remote().tree, QStringLiteral("cust/99/shrinks.zip"), QByteArray(32 * 1024 * 1024, 's'));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    bool cut = false;
    ui.onProgress = [&](std::uint64_t, std::uint64_t current) {
        if (current > 0 && !cut) {
            cut = true;
            QFile::resize(file, 50 * 1024);
        }
    };
    retrieval->ReopenRemoteEntry(QStringLiteral("Remote:cust/99/shrinks.zip"));
    EXPECT_TRUE(cut);
    ASSERT_EQ(ports.errors.size(), 1);
    EXPECT_TRUE(ports.errors[0].startsWith(QStringLiteral("Download error!\n"))) << ports.errors[0].toStdString();
    EXPECT_TRUE(ports.errors[0].contains(QStringLiteral("changed on the server"))) << ports.errors[0].toStdString();
    EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(',').toStdString();
    EXPECT_TRUE(mru.entries().isEmpty());
    QFile::remove(file);
}

// A name that is not UTF-8 on the server: listed with replacement characters, fetched by
// the server's own bytes.
TEST_F(Retrieval, NameThatIsNotUtf8IsFetchedByItsListedBytes)
{
    storePassword(remote().server.password().toLatin1());
    const QByteArray raw = QFile::encodeName(remote().tree) + "/cust/99/run-\xe9t\xe9.zip"; // Latin-1 "été"
    // POSIX open takes the raw bytes, so the name reaches the disk in a form that is not UTF-8.
    const int fd = ::open(raw.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, remote().runArchiveBytes.constData(), static_cast<size_t>(remote().runArchiveBytes.size())),
              remote().runArchiveBytes.size());
    ::close(fd);
    QString shown;
    ui.dialogScript.push_back([&](RemoteBrowse &b) {
        b.CboCustomersChange(QStringLiteral("99"));
        EXPECT_EQ(b.items.size(), 1u);
        if (b.items.size() != 1)
            return RemoteDialogResult::Cancel;
        shown = b.items[0].name;
        b.ListViewSelectItem(0, true);
        return RemoteDialogResult::Open;
    });
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    EXPECT_TRUE(ports.messages.isEmpty()) << ports.messages.join('|').toStdString();
    // The listed name holds replacement characters, and the downloaded file is saved under that
    // name.
    EXPECT_TRUE(shown.contains(QChar::ReplacementCharacter));
    EXPECT_EQ(readFile(temp + QLatin1Char('/') + shown), remote().runArchiveBytes);
    // the recently-used entry holds the shown name; it finds the same file again
    QFile::remove(temp + QLatin1Char('/') + shown);
    ASSERT_EQ(mru.entries().size(), 1);
    // The recently-used entry carries the shown name, yet the download still finds the server's
    // file.
    retrieval->ReopenRemoteEntry(mru.entries().first());
    EXPECT_TRUE(ports.messages.isEmpty()) << ports.messages.join('|').toStdString();
    EXPECT_EQ(readFile(temp + QLatin1Char('/') + shown), remote().runArchiveBytes);
    ::unlink(raw.constData());
}

TEST_F(Retrieval, ServerFileNamesNeverLeaveTheTemporaryFolder)
{
    storePassword(remote().server.password().toLatin1());
    ASSERT_TRUE(retrieval->ReconnectRemote(QStringLiteral("cust")));
    EXPECT_EQ(retrieval->DownloadRemoteFile(QStringLiteral("../evil.zip"), QStringLiteral("cust/12")),
              temp + QStringLiteral("/evil.zip"));
    EXPECT_TRUE(retrieval->DownloadRemoteFile(QStringLiteral(".."), QStringLiteral("cust/12")).isEmpty());
    EXPECT_TRUE(retrieval->DownloadRemoteFile(QStringLiteral("cust/"), QStringLiteral("cust/12")).isEmpty());
    EXPECT_EQ(ports.messages.size(), 2);
    for (const QString &m : ports.messages)
        EXPECT_TRUE(m.startsWith(QStringLiteral("Download error!\n")));
    EXPECT_EQ(tempFiles(), QStringList({"evil.zip"}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).contains(QStringLiteral("settings.ini")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"settings.ini"}));
    retrieval->session().close(false);
}

// Uses a server of its own, whose connections are killed just before the ID change. The change
// reconnects and lists the four archives of 12 without cancelling.
TEST_F(Retrieval, ConnectionResetWhileBrowsingReconnects)
{
    SshServer server;
    ASSERT_TRUE(server.start(remote().tree));
    storePassword(server.password().toLatin1(), server.port());
    ui.dialogScript.push_back([&](RemoteBrowse &b) {
        server.signalConnections(SIGKILL);
        b.CboCustomersChange(QStringLiteral("12"));
        EXPECT_FALSE(b.cancelPressed);
        EXPECT_EQ(b.items.size(), 4u);
        return RemoteDialogResult::Cancel;
    });
    retrieval->OpenRemoteRun(QStringLiteral("cust"));
    EXPECT_TRUE(ports.messages.isEmpty()) << ports.messages.join('|').toStdString();
}

// Both need a server of their own: one is killed, one is stopped.
TEST_F(Retrieval, ServerKilledOrStoppedMidDownloadEndsWithDownloadErrorAndNoFile)
{
    // For SIGKILL the connection drops. For SIGSTOP the server goes silent, and the four-second
    // stall limit must end the download well before 30 s. In both cases the test expects one
    // download error, no file, no recently-used entry, an empty last status and a closed session.
    writeFile(remote().tree, QStringLiteral("cust/99/big.zip"), QByteArray(64 * 1024 * 1024, 'z'));
    QFile::setPermissions(remote().tree + QStringLiteral("/cust/99/big.zip"), QFile::ReadOwner | QFile::ReadOther);
    for (const int signal : {SIGKILL, SIGSTOP}) {
        ports.messages.clear();
        SshServer server;
        ASSERT_TRUE(server.start(remote().tree));
        // Each round has its own server, so the stored port changes with it.
        storePassword(server.password().toLatin1(), server.port());
        bool hit = false;
        ui.onProgress = [&](std::uint64_t, std::uint64_t current) {
            if (current > 0 && !hit) {
                hit = true;
                server.signalConnections(signal);
            }
        };
        QElapsedTimer clock;
        clock.start();
        retrieval->ReopenRemoteEntry(QStringLiteral("Remote:cust/99/big.zip"));
        EXPECT_TRUE(hit);
        ASSERT_EQ(ports.messages.size(), 1);
        EXPECT_TRUE(ports.messages[0].startsWith(QStringLiteral("Download error!\n")))
            << ports.messages[0].toStdString();
        if (signal == SIGSTOP) {
            EXPECT_TRUE(ports.messages[0].contains(QStringLiteral("did not answer for 4 seconds")))
                << ports.messages[0].toStdString();
            EXPECT_LT(clock.elapsed(), 30000); // ended by the deadline, not by the server
        }
        EXPECT_TRUE(tempFiles().isEmpty()) << tempFiles().join(',').toStdString();
        EXPECT_TRUE(mru.entries().isEmpty());
        ASSERT_FALSE(ports.status.isEmpty());
        EXPECT_EQ(ports.status.last(), QString());
        EXPECT_FALSE(retrieval->session().active());
        // The callback refers to this round's hit and server, which end with the round.
        ui.onProgress = nullptr;
    }
    // Removed again, since the tree is shared by all tests.
    QFile::remove(remote().tree + QStringLiteral("/cust/99/big.zip"));
}

} // namespace
