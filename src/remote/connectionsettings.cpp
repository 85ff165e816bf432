#include "connectionsettings.h"

#include "passwordvault.h"
#include "tcrypt.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

namespace runscope {

namespace {

const QString kGroup = QStringLiteral("RSConnectionProperties");
const QString kDefaultsGroup = QStringLiteral("RemoteDefaults");
// A value of the keychain form: "Password" is empty and the keychain holds the password.
const QString kInKeychain = QStringLiteral("PasswordInKeychain");

// The program's own values (see RemoteConfig). No password is built in: an installation
// that wants one stores its enciphered form as "RemoteDefaults/DefaultPassword".
const char *const kDefaultHost = "support.vireo-lc.example";
const char *const kCipherKeyText = "Runtime Vireolink7";

// Stored passwords are raw cipher bytes. Values written by this program are byte arrays
// (zero bytes survive); values of the older form are 8-bit strings.
QByteArray storedBytes(const QVariant &value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toLatin1();
}

} // namespace

RemoteConfig RemoteConfig::Load(QSettings &settings)
{
    RemoteConfig c;
    c.defaultHost = QString::fromLatin1(kDefaultHost);
    c.cipherKeyText = QByteArray(kCipherKeyText);
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    c.knownHostsFile = configFolder + QStringLiteral("/Corvane/Runscope2/known_hosts");
    settings.beginGroup(kDefaultsGroup);
    c.defaultHost = settings.value(QStringLiteral("DefaultHost"), c.defaultHost).toString();
    if (settings.contains(QStringLiteral("DefaultPassword")))
        c.defaultPasswordStored = storedBytes(settings.value(QStringLiteral("DefaultPassword")));
    if (settings.contains(QStringLiteral("CipherKey")))
        c.cipherKeyText = settings.value(QStringLiteral("CipherKey")).toString().toLatin1();
    c.stallSeconds = std::max(1, settings.value(QStringLiteral("StallSeconds"), c.stallSeconds).toInt());
    c.connectSeconds = std::max(1, settings.value(QStringLiteral("ConnectSeconds"), c.connectSeconds).toInt());
    c.knownHostsFile = settings.value(QStringLiteral("KnownHostsFile"), c.knownHostsFile).toString();
    settings.endGroup();
    return c;
}

int PortNumber(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(("'" + text.toStdString() + "' is not a valid integer value"));
    return port;
}

void ReadConnectionSettings(QSettings &settings, ConnectionSettings &values, PasswordVault *vault,
                            const QByteArray &cipherKeyText)
{
    if (!settings.childGroups().contains(kGroup))
        return;
    settings.beginGroup(kGroup);
    if (settings.contains(QStringLiteral("User")))
        values.user = settings.value(QStringLiteral("User")).toString();
    if (settings.contains(QStringLiteral("Host")))
        values.host = settings.value(QStringLiteral("Host")).toString();
    if (settings.contains(QStringLiteral("Port"))) {
        const QVariant port = settings.value(QStringLiteral("Port"));
        bool ok = false;
        const int number = port.toInt(&ok);
        if (!ok) {
            settings.endGroup();
            throw std::runtime_error("Invalid data type for 'Port'");
        }
        values.port = QString::number(number);
    }
    bool secretInFile = false;
    if (settings.contains(QStringLiteral("Password"))) {
        values.password = storedBytes(settings.value(QStringLiteral("Password")));
        secretInFile = !values.password.isEmpty();
    }
    const bool inKeychain = settings.value(kInKeychain, false).toBool();
    settings.endGroup();
    if (secretInFile)
        KeepSettingsPrivate(settings); // a file written by an earlier version may be readable by all
    if (inKeychain && values.password.isEmpty() && vault) {
        QByteArray plain;
        if (vault->read(plain) && EncryptText(plain, cipherKeyText))
            values.password = plain;
        else
            WipeBytes(plain);
    }
}

void WriteConnectionSettings(QSettings &settings, const ConnectionSettings &values, bool inKeychain)
{
    settings.beginGroup(kGroup);
    settings.setValue(QStringLiteral("Host"), values.host);
    int port = 0;
    try {
        port = PortNumber(values.port);
    } catch (...) {
        settings.endGroup();
        settings.sync();
        throw;
    }
    settings.setValue(QStringLiteral("Port"), port);
    settings.setValue(QStringLiteral("User"), values.user);
    settings.setValue(QStringLiteral("Password"), inKeychain ? QByteArray() : values.password);
    if (inKeychain)
        settings.setValue(kInKeychain, true);
    else
        settings.remove(kInKeychain);
    settings.endGroup();
    settings.sync();
    if (!inKeychain && !values.password.isEmpty())
        KeepSettingsPrivate(settings);
}

void KeepSettingsPrivate(QSettings &settings)
{
    // Only the owner may read a file that holds a password, even an enciphered one: the key
    // is built into the program. Later writes replace the file and keep these permissions.
    const QString file = settings.fileName();
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (QFile::exists(file) &&
        (QFile::permissions(file) & ~(ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)))
        QFile::setPermissions(file, ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

} // namespace runscope
