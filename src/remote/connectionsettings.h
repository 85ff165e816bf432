#pragma once
// The remote connection settings: host, port, user name and the enciphered password, kept
// under "RSConnectionProperties" in the program's settings, and the program's own defaults
// for them (default host, built-in default password, cipher key text), which are settings
// too. Widget-free; the caller opens the settings (each operation opens and closes them).

#include <QByteArray>
#include <QSettings>
#include <QString>

namespace runscope {

class PasswordVault;

// The program's remote defaults. The values below are used unless the settings group
// "RemoteDefaults" holds others ("DefaultHost", "DefaultPassword" in its stored form,
// "CipherKey", "StallSeconds", "ConnectSeconds", "KnownHostsFile").
struct RemoteConfig {
    QString defaultHost;
    QByteArray defaultPasswordStored; // the built-in default password, enciphered
    QByteArray cipherKeyText;
    int stallSeconds = 30;   // a transfer that moves nothing for this long ends with an error
    int connectSeconds = 20; // connecting and logging in
    QString knownHostsFile;  // OpenSSH format, in the per-user configuration folder

    static RemoteConfig Load(QSettings &settings);
};

// Inside the program the port travels as text and the password in its enciphered form.
struct ConnectionSettings {
    QString host;
    QString port = QStringLiteral("22");
    QString user = QStringLiteral("rscorvane");
    QByteArray password; // enciphered
};

// Overlays the stored values on `values` (which hold the caller's defaults). A password kept
// in the keychain is read from there and enciphered like a stored one.
void ReadConnectionSettings(QSettings &settings, ConnectionSettings &values, PasswordVault *vault,
                            const QByteArray &cipherKeyText);
// Stores all four, "Host" first. A port that is no whole number throws
// "'<text>' is not a valid integer value" after "Host" was written. `inKeychain`: the
// password lives in the keychain and "Password" is stored empty.
void WriteConnectionSettings(QSettings &settings, const ConnectionSettings &values, bool inKeychain = false);
// Makes the settings file readable and writable by its owner only (it holds a secret).
void KeepSettingsPrivate(QSettings &settings);

// The port text as a whole number; throws the conversion error for anything else.
int PortNumber(const QString &text);

} // namespace runscope
