// The password cipher and the stored connection settings.
#include "app/remoteretrieval.h"
#include "logdata/seams.h"
#include "remote/connectionsettings.h"
#include "remote/passwordvault.h"
#include "remote/tcrypt.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;

namespace {

// Gives an empty array when the file cannot be opened.
QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every cipher call and settings read in these tests uses this key text.
const QByteArray kKeyText = "Runtime Vireolink7";

// Vectors made with OpenSSL's command line:
//   openssl enc -rc4 -K <key> -provider legacy -provider default
// key: the MD5 of the key text (128 bits), or its first 5 bytes and 11 zero bytes (40 bits).
TEST(Cipher, MatchesKnownVectorsForBothKeyLengths)
{
    struct Case {
        CipherKeyLength length;
        const char *hex;
    };
    // Each key length is checked against fixed cipher bytes. The 11-byte text becomes 22 hex
    // digits, and decrypting in place restores it.
    for (const Case c : {Case{CipherKeyLength::Bits128, "6ae082b0fea1a1c491e862"},
                         Case{CipherKeyLength::Bits40, "b718b8ee9a223dd6cfccb4"}}) {
        QByteArray text = "secret-pass";
        ASSERT_TRUE(EncryptText(text, kKeyText, c.length));
        EXPECT_EQ(text.toHex(), QByteArray(c.hex));
        ASSERT_TRUE(DecryptText(text, kKeyText, c.length));
        EXPECT_EQ(text, QByteArray("secret-pass"));
    }
}

// The empty, one-byte, zero- and 0xff-holding and 300-byte inputs all keep their length, so the
// cipher maps byte for byte. Only non-empty output is expected to differ from its input.
TEST(Cipher, RoundTripsKeepsLengthAndEmptyStaysEmpty)
{
    for (const QByteArray &plain : {QByteArray(), QByteArray("a"), QByteArray("p\0w\xff", 4), QByteArray(300, 'z')}) {
        QByteArray text = plain;
        ASSERT_TRUE(EncryptText(text, kKeyText));
        EXPECT_EQ(text.size(), plain.size());
        if (!plain.isEmpty()) {
            EXPECT_NE(text, plain);
        }
        ASSERT_TRUE(DecryptText(text, kKeyText));
        EXPECT_EQ(text, plain);
    }
    // A different key text must not reproduce the 128-bit vector above.
    QByteArray other = "secret-pass";
    EncryptText(other, "Another key text 9");
    EXPECT_NE(other.toHex(), QByteArray("6ae082b0fea1a1c491e862"));
}

// Each test gets a new temporary folder. settings is declared after dir, so the folder exists by
// the time its path is built.
class StoredSettings : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings settings{dir.path() + QStringLiteral("/s.ini"), QSettings::IniFormat};
};

// Absent keys leave fields set beforehand, such as host, in place, and they give port "22" and
// user "rscorvane". A port stored as an integer comes back as the text "2222".
TEST_F(StoredSettings, MissingValuesKeepDefaultsAndStoredOnesOverlay)
{
    ConnectionSettings values;
    values.host = QStringLiteral("default.host");
    ReadConnectionSettings(settings, values, nullptr, kKeyText);
    EXPECT_EQ(values.host, QStringLiteral("default.host"));
    EXPECT_EQ(values.port, QStringLiteral("22"));
    EXPECT_EQ(values.user, QStringLiteral("rscorvane"));
    EXPECT_TRUE(values.password.isEmpty());

    settings.setValue(QStringLiteral("RSConnectionProperties/Port"), 2222);
    settings.setValue(QStringLiteral("RSConnectionProperties/User"), QStringLiteral("support"));
    ReadConnectionSettings(settings, values, nullptr, kKeyText);
    EXPECT_EQ(values.port, QStringLiteral("2222"));
    EXPECT_EQ(values.user, QStringLiteral("support"));
    EXPECT_EQ(values.host, QStringLiteral("default.host"));
}

TEST_F(StoredSettings, PasswordBytesSurviveIncludingZeroAndOldStringFormIsRead)
{
    // A password whose cipher bytes hold a zero byte keeps all of them.
    ConnectionSettings written;
    written.host = QStringLiteral("h");
    written.password = QByteArray("\x01\x00\xfe\x7f", 4);
    // sync writes the file, so a second QSettings on the same path reads what was written.
    WriteConnectionSettings(settings, written);
    settings.sync();
    QSettings reread(settings.fileName(), QSettings::IniFormat);
    ConnectionSettings read;
    ReadConnectionSettings(reread, read, nullptr, kKeyText);
    EXPECT_EQ(read.password, written.password);

    // The older form: the cipher bytes as an 8-bit string value.
    QByteArray cipher = "secret-pass";
    EncryptText(cipher, kKeyText);
    reread.setValue(QStringLiteral("RSConnectionProperties/Password"), QString::fromLatin1(cipher));
    ReadConnectionSettings(reread, read, nullptr, kKeyText);
    // Without a vault, ReadConnectionSettings yields the enciphered bytes, so they are deciphered
    // here before the comparison.
    DecryptText(read.password, kKeyText);
    EXPECT_EQ(read.password, QByteArray("secret-pass"));
}

// The write stops at the port. The host is already stored, the port keeps the earlier "22" and the
// user keeps the earlier "old".
TEST_F(StoredSettings, PortThatIsNoNumberFailsAfterHostWasWritten)
{
    ConnectionSettings old;
    old.host = QStringLiteral("old.host");
    old.user = QStringLiteral("old");
    WriteConnectionSettings(settings, old);
    ConnectionSettings bad = old;
    bad.host = QStringLiteral("new.host");
    bad.port = QStringLiteral("22x");
    bad.user = QStringLiteral("new");
    try {
        WriteConnectionSettings(settings, bad);
        FAIL() << "no conversion error";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "'22x' is not a valid integer value");
    }
    ConnectionSettings read;
    ReadConnectionSettings(settings, read, nullptr, kKeyText);
    EXPECT_EQ(read.host, QStringLiteral("new.host"));
    EXPECT_EQ(read.port, QStringLiteral("22"));
    EXPECT_EQ(read.user, QStringLiteral("old"));
}

// A keychain that answers (the machines the tests run on have none).
class MemoryVault : public PasswordVault {
public:
    bool write(const QByteArray &password) override
    {
        held = password;
        return true;
    }
    // An empty held password reads as none, so clearing it acts the same as removing it.
    bool read(QByteArray &password) override
    {
        password = held;
        return !held.isEmpty();
    }
    void remove() override { held.clear(); }
    QByteArray held;
};

// Answers every connection prompt with the preset fields, whatever was shown, and cancels every
// browse dialog.
class AnswerConnection : public RemoteUi {
public:
    std::optional<ConnectionFields> askConnection(const ConnectionFields &) override { return answer; }
    RemoteDialogResult showRemoteDialog(RemoteBrowse &) override { return RemoteDialogResult::Cancel; }
    std::optional<ConnectionFields> answer;
};

// With a vault, EditConnectionSettings puts the typed password only in the vault. The INI entry
// stays empty and the file's bytes never hold the plain text. Reading through the vault gives the
// enciphered bytes.
TEST_F(StoredSettings, TypedPasswordGoesToTheKeychainWhenOneAnswersElseEnciphered)
{
    const QString ini = settings.fileName();
    RemoteConfig config;
    config.cipherKeyText = kKeyText;
    ScriptedPorts ports;
    AnswerConnection ui;
    ui.answer =
        RemoteUi::ConnectionFields{QStringLiteral("h"), QStringLiteral("2200"), QStringLiteral("u"), "typed-pass"};
    MemoryVault vault;
    RemoteRetrieval withKeychain(RemoteEnvironment{SettingsStore(ini), &vault, ports, ui, dir.path(), {}, {}, config});
    ASSERT_TRUE(withKeychain.EditConnectionSettings());
    EXPECT_EQ(vault.held, QByteArray("typed-pass"));
    QSettings stored(ini, QSettings::IniFormat);
    EXPECT_TRUE(stored.value(QStringLiteral("RSConnectionProperties/Password")).toByteArray().isEmpty());
    EXPECT_FALSE(readFileBytes(ini).contains("typed-pass"));
    ConnectionSettings read;
    ReadConnectionSettings(stored, read, &vault, kKeyText);
    DecryptText(read.password, kKeyText);
    EXPECT_EQ(read.password, QByteArray("typed-pass"));
    EXPECT_EQ(read.port, QStringLiteral("2200"));

    // no keychain: asked; "No" stores the enciphered form, as before, in a file only its owner reads
    RemoteRetrieval without(RemoteEnvironment{SettingsStore(ini), nullptr, ports, ui, dir.path(), {}, {}, config});
    // Without a vault one confirmation is asked. The answer false stores the enciphered bytes and
    // leaves the file readable and writable by its owner only.
    ports.confirmAnswers.push_back(false);
    ASSERT_TRUE(without.EditConnectionSettings());
    EXPECT_EQ(ports.confirmations.size(), 1);
    EXPECT_EQ(QFile::permissions(ini),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    QSettings again(ini, QSettings::IniFormat);
    QByteArray cipher = "typed-pass";
    EncryptText(cipher, kKeyText);
    // Read without a vault, the stored bytes equal the cipher of the typed text.
    EXPECT_EQ(again.value(QStringLiteral("RSConnectionProperties/Password")).toByteArray(), cipher);
    ConnectionSettings plain;
    ReadConnectionSettings(again, plain, nullptr, kKeyText);
    EXPECT_EQ(plain.password, cipher);

    // an empty password box stores an empty password (the next open command asks again)
    ui.answer->password.clear();
    // Editing again through the vault with an empty password empties the vault and leaves no
    // password to read, and no message is shown.
    ASSERT_TRUE(withKeychain.EditConnectionSettings());
    EXPECT_TRUE(vault.held.isEmpty());
    ConnectionSettings emptied;
    QSettings last(ini, QSettings::IniFormat);
    ReadConnectionSettings(last, emptied, &vault, kKeyText);
    EXPECT_TRUE(emptied.password.isEmpty());
    EXPECT_TRUE(ports.messages.isEmpty());
}

} // namespace
