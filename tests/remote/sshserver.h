#pragma once
// A real OpenSSH server for the remote tests: sshd on 127.0.0.1 at a free high port, with
// its own configuration and host keys in a temporary folder, password log-in for a
// throwaway account and SFTP only, starting in a prepared tree. Needs root (sshd checks
// passwords against the system's accounts); tests skip with a message otherwise.
//
// The account "rsftptest" is made when missing (no home, no shell to log in with; SFTP is
// forced), gets a fresh random password each run and is deleted when the test program
// ends. A run that crashed leaves it behind, and the next run takes it over.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace runscope::test {

class SshServer {
public:
    // Why the server cannot run here; empty when it can.
    static QString unavailableReason();

    SshServer();
    ~SshServer();

    // Starts sshd serving `tree`, with the host key of type `keyType` ("ed25519" or "rsa");
    // `newKey`: a fresh key of that type instead of the one used before.
    bool start(const QString &tree, const QString &keyType = QStringLiteral("ed25519"), bool newKey = false);
    void stop();

    int port() const { return m_port; }
    static QString user() { return QStringLiteral("rsftptest"); }
    QString password() const { return m_password; }
    // The SHA-256 fingerprint of the current host key ("SHA256:...").
    QString fingerprint() const;

    // Signals every process serving a connection (not the listener).
    void signalConnections(int signal);
    // Deletes the account (at the end of the test program).
    static void removeAccount();

private:
    QString keyPath(const QString &type) const;
    // Until sshd's log says it listens; false when it ended or the deadline came first.
    bool waitListening(const QString &log, int timeoutMs);

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_sshd;
    int m_port = 0;
    QString m_password;
    QString m_keyType;
};

} // namespace runscope::test
