#pragma once
// The operating system's keychain for the connection password. When one answers, a typed
// password is kept there instead of in the settings. Blocking calls (they wait for the
// keychain's reply); a thread with an event loop is not required.

#include <QByteArray>
#include <QString>

#include <memory>

namespace runscope {

class PasswordVault {
public:
    virtual ~PasswordVault() = default;
    // True when the password was stored.
    virtual bool write(const QByteArray &password) = 0;
    // The stored password; false when there is none or no keychain answers.
    virtual bool read(QByteArray &password) = 0;
    virtual void remove() = 0;
};

// The system keychain (Secret Service, macOS Keychain, Windows Credential Store).
std::unique_ptr<PasswordVault> SystemPasswordVault();

} // namespace runscope
