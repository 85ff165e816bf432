#pragma once
// One SFTP connection over libssh: password log-in, host keys trusted on first use and
// checked against a known-hosts file afterwards, listing, absolute paths, file tests and
// pipelined downloads with progress and cancelling. Widget-free. One thread at a time may
// use a session (it may be handed from thread to thread between calls); cancel() may be
// called from any thread.

#include "hostkeytexts.h"
#include "sftpwatch.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <vector>

struct ssh_session_struct;
struct sftp_session_struct;

namespace runscope {

// An error of the SFTP session: a text for the user and a numeric code (0: nothing to show).
class SftpError : public std::runtime_error {
public:
    SftpError(const QString &text, int code) : std::runtime_error(text.toStdString()), m_text(text), m_code(code) {}
    const QString &text() const { return m_text; }
    int code() const { return m_code; }

private:
    QString m_text;
    int m_code;
};

// Codes of SftpError besides the SFTP status codes.
namespace sftpcode {
constexpr int kNoMessage = 0;           // nothing to show (no password to try)
constexpr int kConnectionReset = 10054; // the connection was dropped by the peer
constexpr int kConnectFailed = 10061;
constexpr int kAuthFailed = 10100;
constexpr int kHostKeyRefused = 10101;
constexpr int kTimedOut = 10060;
constexpr int kCancelled = 10102;
constexpr int kLocalFile = 10103;
constexpr int kProtocol = 10104;
constexpr int kNotARegularFile = 10105; // a device, a folder, a link to one, or no size announced
constexpr int kChangedOnServer = 10106; // fewer bytes arrived than the server announced
} // namespace sftpcode

struct SftpEntry {
    QString name;       // as shown; a name that is not valid UTF-8 shows replacement characters
    QByteArray rawName; // the server's bytes, for asking for the file again
    std::uint64_t size = 0;
    bool directory = false;
};

struct SftpOptions {
    QString host;
    int port = 22;
    QString user;
    QByteArray password; // plain; the session keeps no copy after open()
    QString knownHostsFile;
    int connectSeconds = 20;
    int stallSeconds = 30;                // an operation that moves nothing for this long is ended
    int requestsInFlight = 64;            // download pipeline (bench/remote_bench.sh)
    std::uint32_t blockSize = 128 * 1024; // shrinks to what the server answers
};

class SftpSession {
public:
    SftpSession();
    ~SftpSession();
    SftpSession(const SftpSession &) = delete;
    SftpSession &operator=(const SftpSession &) = delete;

    // Connects, checks the host key, logs in and starts SFTP. Throws SftpError.
    void open(const SftpOptions &options);
    // Silent: drops the connection without the orderly goodbye. Nothing open: nothing done.
    void close(bool silent);
    bool active() const { return m_sftp != nullptr; }

    std::vector<SftpEntry> listDirectory(const QString &path);
    QString requestAbsolutePath(const QString &path);
    bool fileExists(const QByteArray &path); // the server's bytes
    bool fileExists(const QString &path) { return fileExists(path.toUtf8()); }
    // (total, current) after each block; called on the downloading thread.
    using Progress = std::function<void(std::uint64_t total, std::uint64_t current)>;
    // Copies the remote file to `localPath`, replacing a file of that name only when the
    // whole file arrived: the bytes go to a hidden partial file beside it first, which is
    // removed on any failure. Only a regular file whose size the server announces is
    // fetched, and never more than that size: a link to a device, or a file that grows while
    // it is read, cannot fill the disk. A file that arrives shorter than announced changed on
    // the server and fails with kChangedOnServer. `maxBytes` (0: no cap) fetches only the
    // start of a longer file, which then counts as whole.
    void downloadFile(const QByteArray &remotePath, const QString &localPath, const Progress &progress = {},
                      std::uint64_t maxBytes = 0);
    void downloadFile(const QString &remotePath, const QString &localPath, const Progress &progress = {},
                      std::uint64_t maxBytes = 0)
    {
        downloadFile(remotePath.toUtf8(), localPath, progress, maxBytes);
    }

    // Ends a running operation, or the next one when none runs (from any thread): it fails
    // with kCancelled.
    void cancel();
    // Forgets a cancel given for an earlier operation (before a new one the user starts).
    void resetCancel() { m_cancel.reset(); }

    // The fingerprint recorded when the last open() met the host for the first time; empty
    // when the host was known.
    const QString &newHostKeyFingerprint() const { return m_newHostKey; }

private:
    class Watch;
    [[noreturn]] void fail(const QString &what);
    void shutdownSocket();

    ssh_session_struct *m_ssh = nullptr;
    sftp_session_struct *m_sftp = nullptr;
    SftpOptions m_options;
    CancelFlag m_cancel;
    std::atomic<bool> m_stalled{false};
    std::mutex m_socketMutex;
    QString m_newHostKey;
};

} // namespace runscope
