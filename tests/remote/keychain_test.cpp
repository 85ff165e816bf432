// The keychain path against a real Secret Service: the test starts a private D-Bus session
// with gnome-keyring in it and runs itself again inside; the inner run stores a typed
// password through the connection settings and reads it back. Skipped with a message only
// where the daemon cannot start.
#include "app/remoteretrieval.h"
#include "logdata/seams.h"
#include "remote/connectionsettings.h"
#include "remote/passwordvault.h"
#include "remote/tcrypt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;

namespace {

const char *const kInside = "RUNSCOPE_KEYCHAIN_SESSION";
constexpr int kCannotStart = 77; // the inner run's answer when the daemon did not come up

class AnswerConnection : public RemoteUi {
public:
    std::optional<ConnectionFields> askConnection(const ConnectionFields &) override { return answer; }
    RemoteDialogResult showRemoteDialog(RemoteBrowse &) override { return RemoteDialogResult::Cancel; }
    std::optional<ConnectionFields> answer;
};

// Inside the private session: the settings keep no password, the keychain holds it.
void storeAndReadBack()
{
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/settings.ini");
    RemoteConfig config;
    config.cipherKeyText = "Runtime Vireolink7";
    ScriptedPorts ports;
    AnswerConnection ui;
    ui.answer =
        RemoteUi::ConnectionFields{QStringLiteral("h"), QStringLiteral("22"), QStringLiteral("u"), "typed-secret"};
    std::unique_ptr<PasswordVault> vault = SystemPasswordVault();
    RemoteRetrieval remote(RemoteEnvironment{SettingsStore(ini), vault.get(), ports, ui, dir.path(), {}, {}, config});
    ASSERT_TRUE(remote.EditConnectionSettings());
    EXPECT_TRUE(ports.confirmations.isEmpty()); // a keychain answered: nothing to ask

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("typed-secret"));
    QSettings stored(ini, QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("RSConnectionProperties/Password")).toByteArray().isEmpty());
    ConnectionSettings read;
    ReadConnectionSettings(stored, read, vault.get(), config.cipherKeyText);
    DecryptText(read.password, config.cipherKeyText);
    EXPECT_EQ(read.password, QByteArray("typed-secret"));

    // an empty password box takes it out of the keychain again
    ui.answer->password.clear();
    ASSERT_TRUE(remote.EditConnectionSettings());
    QByteArray left;
    EXPECT_FALSE(vault->read(left) && !left.isEmpty());
}

TEST(SystemKeychain, TypedPasswordGoesToARealSecretServiceAndComesBack)
{
    if (qEnvironmentVariableIsSet(kInside)) {
        storeAndReadBack();
        return;
    }
    const QString runSession = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
    if (runSession.isEmpty() || daemon.isEmpty())
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed (scripts/install-deps.sh adds them)";

    // A home of its own: the keyring files and the daemon's sockets stay in the test's folder.
    QTemporaryDir home;
    QDir(home.path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kInside), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path() + QStringLiteral("/run"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The daemon creates and unlocks a login keyring (the default collection) with the
    // password read from its input, then the test program runs this one test inside the
    // same session. With an empty password no login keyring would be made.
    const QString script =
        QStringLiteral("printf 'runscope-test' | \"$1\" --unlock --components=secrets >/dev/null 2>&1 || exit %1; "
                       "exec \"$2\" --gtest_filter=SystemKeychain.*")
            .arg(kCannotStart);
    QProcess inner;
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(runSession, {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                             QStringLiteral("sh"), daemon, QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(inner.waitForStarted(10000));
    if (!inner.waitForFinished(60000)) {
        inner.kill();
        inner.waitForFinished(5000);
        FAIL() << "the keychain session did not end within 60 s: " << inner.readAll().toStdString();
    }
    const QByteArray output = inner.readAll();
    if (inner.exitCode() == kCannotStart)
        GTEST_SKIP() << "gnome-keyring-daemon did not start here: " << output.toStdString();
    EXPECT_EQ(inner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace
