/*
 * Runs one libssh connection through open(), the file operations and close(). open() connects,
 * checks the host key against the known-hosts file, logs in with the password and starts SFTP.
 * Each blocking libssh call runs inside a Watch, built with the stall time and the cancel flag;
 * its callback records a stall and shuts the socket, so the blocked call returns with an error.
 * fail() then turns the session's state into an SftpError whose code says cancelled, timed out,
 * reset, an SFTP status or a protocol error. m_socketMutex keeps m_ssh from being created or freed
 * while a watch shuts its socket.
 */
#include "sftpsession.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/socket.h>

namespace runscope {

// The watch over one operation: shuts the socket, so that the blocked libssh call returns
// with an error, and remembers whether the server stalled.
class SftpSession::Watch : public SftpWatch {
public:
    // The callback does not record a cancel. Both a cancel and a stall shut the socket, and fail()
    // later tells them apart through m_cancel and m_stalled.
    explicit Watch(SftpSession &session)
        : SftpWatch(std::chrono::seconds(session.m_options.stallSeconds), session.m_cancel, [&session](bool stalled) {
              if (stalled)
                  session.m_stalled = true;
              session.shutdownSocket();
          })
    {
    }
};

namespace {

QString fromSsh(const char *text)
{
    // libssh may hand back a null string. An empty QString keeps the callers' isEmpty() checks
    // working.
    return text ? QString::fromUtf8(text) : QString();
}

QString sftpStatusText(int status)
{
    switch (status) {
    case SSH_FX_EOF:
        return QStringLiteral("End of file");
    case SSH_FX_NO_SUCH_FILE:
        return QStringLiteral("No such file");
    case SSH_FX_PERMISSION_DENIED:
        return QStringLiteral("Permission denied");
    case SSH_FX_FAILURE:
        return QStringLiteral("Failure");
    case SSH_FX_BAD_MESSAGE:
        return QStringLiteral("Bad message");
    case SSH_FX_NO_CONNECTION:
        return QStringLiteral("No connection");
    case SSH_FX_CONNECTION_LOST:
        return QStringLiteral("Connection lost");
    case SSH_FX_OP_UNSUPPORTED:
        return QStringLiteral("Operation unsupported");
    default:
        // An unlisted status, such as 99, gives "SFTP error 99".
        return QStringLiteral("SFTP error %1").arg(status);
    }
}

} // namespace

SftpSession::SftpSession() = default;

SftpSession::~SftpSession()
{
    // A silent close sends no goodbye. close() returns at once when no connection was ever opened.
    close(true);
}

void SftpSession::shutdownSocket()
{
    // The lock stops open() or close() from replacing or freeing m_ssh between the check and the
    // shutdown. SHUT_RDWR makes a read or write blocked on the socket return.
    std::lock_guard lock(m_socketMutex);
    if (m_ssh) {
        const socket_t fd = ssh_get_fd(m_ssh);
        if (fd != SSH_INVALID_SOCKET)
            ::shutdown(fd, SHUT_RDWR);
    }
}

void SftpSession::cancel()
{
    m_cancel.set();
}

void SftpSession::fail(const QString &what)
{
    // The order matters. A cancel or a stall also breaks the connection, so they are tested before
    // the "closed by the server" case; otherwise a user's cancel would be reported as a reset.
    if (m_cancel.isSet())
        throw SftpError(QStringLiteral("The transfer was cancelled."), sftpcode::kCancelled);
    if (m_stalled)
        throw SftpError(QStringLiteral("The server did not answer for %1 seconds; the connection was ended.")
                            .arg(m_options.stallSeconds),
                        sftpcode::kTimedOut);
    if (m_ssh && !ssh_is_connected(m_ssh))
        throw SftpError(QStringLiteral("The connection was closed by the server."), sftpcode::kConnectionReset);
    // An SFTP status wins over the SSH error text and becomes the error's code itself, for example
    // SSH_FX_NO_SUCH_FILE.
    if (m_sftp) {
        const int status = sftp_get_error(m_sftp);
        if (status != SSH_FX_OK)
            throw SftpError(what + QStringLiteral(": ") + sftpStatusText(status), status);
    }
    const QString detail = m_ssh ? fromSsh(ssh_get_error(m_ssh)) : QString();
    throw SftpError(detail.isEmpty() ? what : what + QStringLiteral(": ") + detail, sftpcode::kProtocol);
}

void SftpSession::open(const SftpOptions &options)
{
    // Any earlier connection is dropped before the options are replaced.
    close(true);
    m_options = options;
    // Only m_options loses the password. open() itself still reads options.password for the login
    // below.
    m_options.password.clear(); // no copy of the password stays with the session
    // A cancel given before open() is forgotten here, so it does not end the new connection.
    m_cancel.reset();
    m_stalled = false;
    m_newHostKey.clear();
    {
        std::lock_guard lock(m_socketMutex);
        // Assigned under the same lock that shutdownSocket takes.
        m_ssh = ssh_new();
    }
    if (!m_ssh)
        throw SftpError(QStringLiteral("Out of memory"), sftpcode::kProtocol);
    const QByteArray host = options.host.toUtf8();
    const QByteArray user = options.user.toUtf8();
    // encodeName gives the path in the local file-system encoding that libssh's file calls expect.
    const QByteArray knownHosts = QFile::encodeName(options.knownHostsFile);
    const int port = options.port;
    const long timeout = options.connectSeconds;
    const int no = 0;
    ssh_options_set(m_ssh, SSH_OPTIONS_PROCESS_CONFIG, &no); // the user's ~/.ssh/config plays no part
    ssh_options_set(m_ssh, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(m_ssh, SSH_OPTIONS_PORT, &port);
    ssh_options_set(m_ssh, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(m_ssh, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(m_ssh, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
    // Setting the global list to the same file means only this file decides whether a host is
    // known.
    ssh_options_set(m_ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());
    ssh_options_set(m_ssh, SSH_OPTIONS_COMPRESSION, "no");
    // Bulk transfers are bound by the cipher: AES-GCM runs on the processor's AES
    // instructions and goes first; the rest of the usual list follows for other servers.
    const char *ciphers = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                          "aes128-ctr,aes192-ctr,aes256-ctr";
    // The same list is set for both directions, in the order given, from client to server and from
    // server to client.
    ssh_options_set(m_ssh, SSH_OPTIONS_CIPHERS_C_S, ciphers);
    ssh_options_set(m_ssh, SSH_OPTIONS_CIPHERS_S_C, ciphers);

    // failOpen closes the connection before throwing, so a half-opened session never reports
    // active(). It never returns, so the break statements that follow its calls are not reached.
    auto failOpen = [this](const QString &text, int code) {
        close(true);
        throw SftpError(text, code);
    };
    {
        Watch watch(*this);
        if (ssh_connect(m_ssh) != SSH_OK) {
            const QString detail = fromSsh(ssh_get_error(m_ssh));
            // m_stalled is set by the watch, which tells a timeout apart from a refused or failed
            // connect.
            failOpen(m_stalled ? QStringLiteral("Connecting to %1 timed out.").arg(HostLabel(options.host, port))
                               : detail,
                     m_stalled ? sftpcode::kTimedOut : sftpcode::kConnectFailed);
        }
    }

    // Host key: trusted on first use, then it must stay the same.
    ssh_key key = nullptr;
    // The key is needed only for the fingerprint shown in texts, and it is freed right after
    // hashing.
    if (ssh_get_server_publickey(m_ssh, &key) != SSH_OK)
        failOpen(QStringLiteral("The server presented no host key."), sftpcode::kHostKeyRefused);
    unsigned char *hash = nullptr;
    size_t hashLength = 0;
    QString fingerprint;
    // If hashing fails, the fingerprint stays empty and the texts show it empty.
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) == SSH_OK) {
        char *text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
        fingerprint = fromSsh(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    // Creates the file's folder, so that recording a first host key can write the file.
    QDir().mkpath(QFileInfo(options.knownHostsFile).absolutePath());
    const ssh_known_hosts_e known = ssh_session_is_known_server(m_ssh);
    switch (known) {
    case SSH_KNOWN_HOSTS_OK:
        break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER: {
        const bool otherType = known == SSH_KNOWN_HOSTS_OTHER;
        failOpen(HostKeyRefusedText(options.host, port, fingerprint, otherType, options.knownHostsFile,
                                    KnownHostsLine(options.knownHostsFile, options.host, port)),
                 sftpcode::kHostKeyRefused);
        break;
    }
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        // First contact: the key is written to the file, and its fingerprint is kept for
        // newHostKeyFingerprint().
        if (ssh_session_update_known_hosts(m_ssh) != SSH_OK)
            failOpen(QStringLiteral("The host key of %1 could not be recorded: %2")
                         .arg(HostLabel(options.host, port), fromSsh(ssh_get_error(m_ssh))),
                     sftpcode::kHostKeyRefused);
        m_newHostKey = fingerprint;
        break;
    case SSH_KNOWN_HOSTS_ERROR:
        failOpen(QStringLiteral("The host key of %1 could not be checked: %2")
                     .arg(HostLabel(options.host, port), fromSsh(ssh_get_error(m_ssh))),
                 sftpcode::kHostKeyRefused);
        break;
    }

    {
        Watch watch(*this);
        // A null user name makes libssh use the user set in the options above.
        const int auth = ssh_userauth_password(m_ssh, nullptr, options.password.constData());
        if (auth != SSH_AUTH_SUCCESS) {
            // A dropped connection is reported apart from refused credentials, which are the more
            // common cause of a failed login.
            if (m_stalled || !ssh_is_connected(m_ssh))
                failOpen(QStringLiteral("The connection was closed while logging in."), sftpcode::kConnectionReset);
            failOpen(QStringLiteral("Authentication failed: user name or password refused by %1.")
                         .arg(HostLabel(options.host, port)),
                     sftpcode::kAuthFailed);
        }
        m_sftp = sftp_new(m_ssh);
        // sftp_new may return null; sftp_init is only reached when it did not.
        if (!m_sftp || sftp_init(m_sftp) != SSH_OK) {
            const QString detail = fromSsh(ssh_get_error(m_ssh));
            failOpen(QStringLiteral("The server offers no SFTP: ") + detail, sftpcode::kProtocol);
        }
    }
}

void SftpSession::close(bool silent)
{
    if (!m_ssh)
        return;
    // A connection counts as healthy only if it did not stall, was not cancelled and is still
    // connected. Only then is an orderly shutdown tried.
    const bool healthy = !m_stalled && !m_cancel.isSet() && ssh_is_connected(m_ssh);
    if (m_sftp) {
        if (healthy) {
            // sftp_free closes the SFTP channel and can wait on the server, so it runs under a
            // watch.
            Watch watch(*this); // closing the channel must not hang on a silent server
            sftp_free(m_sftp);
        } else {
            // The connection is already broken, so the socket is shut first, and sftp_free cannot
            // block on it.
            shutdownSocket();
            sftp_free(m_sftp);
        }
        m_sftp = nullptr;
    }
    // ssh_disconnect sends the goodbye message; the silent form only drops the connection.
    if (silent || !healthy || !ssh_is_connected(m_ssh))
        ssh_silent_disconnect(m_ssh);
    else
        ssh_disconnect(m_ssh);
    // Freed under the lock, so a watch on another thread cannot shut a socket that belongs to a
    // freed session.
    std::lock_guard lock(m_socketMutex);
    ssh_free(m_ssh);
    m_ssh = nullptr;
}

std::vector<SftpEntry> SftpSession::listDirectory(const QString &path)
{
    if (!m_sftp)
        throw SftpError(QStringLiteral("Not connected."), sftpcode::kConnectionReset);
    Watch watch(*this);
    const QByteArray p = path.toUtf8();
    sftp_dir dir = sftp_opendir(m_sftp, p.constData());
    if (!dir)
        fail(QStringLiteral("Cannot list %1").arg(path));
    std::vector<SftpEntry> entries;
    while (sftp_attributes a = sftp_readdir(m_sftp, dir)) {
        // Each entry restarts the stall time, so a long but steady listing is not taken for a
        // stall.
        watch.moved();
        SftpEntry e;
        e.rawName = QByteArray(a->name ? a->name : "");
        e.name = QString::fromUtf8(e.rawName);
        // An entry whose size the server does not announce gets 0.
        e.size = (a->flags & SSH_FILEXFER_ATTR_SIZE) ? a->size : 0;
        e.directory = a->type == SSH_FILEXFER_TYPE_DIRECTORY;
        sftp_attributes_free(a);
        if (e.name != QLatin1String(".") && e.name != QLatin1String(".."))
            entries.push_back(std::move(e));
    }
    // sftp_readdir returns null both at the end and on an error, and sftp_dir_eof tells which. A
    // listing that was cut off fails rather than coming back partial.
    const bool complete = sftp_dir_eof(dir);
    sftp_closedir(dir);
    if (!complete)
        fail(QStringLiteral("Cannot list %1").arg(path));
    return entries;
}

QString SftpSession::requestAbsolutePath(const QString &path)
{
    if (!m_sftp)
        throw SftpError(QStringLiteral("Not connected."), sftpcode::kConnectionReset);
    Watch watch(*this);
    const QByteArray p = path.toUtf8();
    char *absolute = sftp_canonicalize_path(m_sftp, p.constData());
    if (!absolute)
        fail(QStringLiteral("Cannot resolve %1").arg(path));
    const QString result = fromSsh(absolute);
    ssh_string_free_char(absolute);
    return result;
}

bool SftpSession::fileExists(const QByteArray &path)
{
    if (!m_sftp)
        throw SftpError(QStringLiteral("Not connected."), sftpcode::kConnectionReset);
    Watch watch(*this);
    sftp_attributes a = sftp_stat(m_sftp, path.constData());
    if (a) {
        // Anything the server does not report as a directory counts as a file. sftp_stat follows
        // links, so a link reports what it points to.
        const bool file = a->type != SSH_FILEXFER_TYPE_DIRECTORY;
        sftp_attributes_free(a);
        return file;
    }
    const int status = sftp_get_error(m_sftp);
    // A missing path and a path not allowed both count as absent. Any other error throws.
    if (status == SSH_FX_NO_SUCH_FILE || status == SSH_FX_PERMISSION_DENIED)
        return false;
    fail(QStringLiteral("Cannot test %1").arg(QString::fromUtf8(path)));
}

void SftpSession::downloadFile(const QByteArray &remotePath, const QString &localPath, const Progress &progress,
                               std::uint64_t maxBytes)
{
    if (!m_sftp)
        throw SftpError(QStringLiteral("Not connected."), sftpcode::kConnectionReset);
    const QString shownPath = QString::fromUtf8(remotePath);
    const auto localError = [&](const QString &reason) {
        return SftpError(QStringLiteral("Cannot write %1: %2").arg(localPath, reason), sftpcode::kLocalFile);
    };
    // A short hidden name beside the target: the target's own name may already be as long as
    // the file system allows.
    const QFileInfo target(localPath);
    // QTemporaryFile replaces the XXXXXX with random characters. The file sits in the target's
    // folder, so the final rename stays within one file system.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.rs-XXXXXX"));
    if (!part.open())
        throw localError(part.errorString());

    Watch watch(*this);
    sftp_file file = sftp_open(m_sftp, remotePath.constData(), O_RDONLY, 0);
    if (!file)
        fail(QStringLiteral("Cannot open %1").arg(shownPath));
    // Closer closes the remote handle on every exit, including throws. It is declared after the
    // watch, so it is destroyed first and sftp_close still runs under the watch.
    struct Closer {
        sftp_file f;
        ~Closer() { sftp_close(f); }
    } closer{file};

    // Only a regular file with an announced size: a link to /dev/zero or a pipe would
    // otherwise be read for ever.
    std::uint64_t total = 0;
    {
        sftp_attributes a = sftp_fstat(file);
        if (!a)
            fail(QStringLiteral("Cannot read the size of %1").arg(shownPath));
        const bool regular = a->type == SSH_FILEXFER_TYPE_REGULAR;
        const bool sized = (a->flags & SSH_FILEXFER_ATTR_SIZE) != 0;
        total = a->size;
        sftp_attributes_free(a);
        if (!regular)
            throw SftpError(QStringLiteral("%1 is not a regular file; it was not downloaded.").arg(shownPath),
                            sftpcode::kNotARegularFile);
        if (!sized)
            throw SftpError(
                QStringLiteral("The server does not tell the size of %1; it was not downloaded.").arg(shownPath),
                sftpcode::kNotARegularFile);
    }
    const std::uint64_t announced = total;
    // If 10 MiB are announced and maxBytes is 1 MiB, total becomes 1 MiB, and reaching it counts
    // as complete.
    if (maxBytes > 0)
        total = std::min(total, maxBytes);

    // Many reads in flight: one round trip per block would leave the line idle most of the time.
    struct Request {
        int id;
        std::uint64_t offset;
        std::uint32_t length;
    };
    std::deque<Request> inFlight;
    struct Gap {
        std::uint64_t offset;
        std::uint32_t length;
    };
    std::vector<Gap> gaps; // short answers, fetched again after the pipeline
    // A configured block below 4096 bytes is raised to 4096.
    std::uint32_t block = std::max<std::uint32_t>(4096, m_options.blockSize);
    std::vector<char> buffer(block);
    std::uint64_t next = 0;
    std::uint64_t received = 0;
    bool atEnd = false;
    auto writeAt = [&](std::uint64_t offset, const char *data, qint64 length) {
        // Answers are written at their own offsets, because gaps are filled only after the
        // pipeline.
        if (!part.seek(static_cast<qint64>(offset)) || part.write(data, length) != length)
            throw localError(part.errorString());
    };
    // Never past the announced size: a file that grows meanwhile is taken as it was listed.
    auto issue = [&] {
        // New reads stop when the server has signalled the end, when requestsInFlight reads are
        // pending, or when everything up to total has been asked for.
        while (!atEnd && static_cast<int>(inFlight.size()) < m_options.requestsInFlight && next < total) {
            // With total at 300 KiB and a block of 128 KiB, the requests are 128, 128 and 44 KiB.
            const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(block, total - next));
            sftp_seek64(file, next);
            const int id = sftp_async_read_begin(file, length);
            if (id < 0)
                fail(QStringLiteral("Cannot read %1").arg(shownPath));
            inFlight.push_back({id, next, length});
            next += length;
        }
    };
    if (progress)
        progress(total, 0);
    issue();
    while (!inFlight.empty()) {
        const Request r = inFlight.front();
        inFlight.pop_front();
        // Answers are taken in the order the requests went out, each by its own id.
        const int n = sftp_async_read(file, buffer.data(), r.length, static_cast<std::uint32_t>(r.id));
        if (n < 0)
            fail(QStringLiteral("Cannot read %1").arg(shownPath));
        watch.moved();
        // An empty answer means the file ended early. The bytes missing are caught later by the
        // received != total check.
        if (n == 0) {
            atEnd = true; // the end came earlier than announced; later answers are empty too
            continue;
        }
        // The count is capped at the requested length, so a longer answer cannot write past this
        // request's range.
        const auto got = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), r.length);
        writeAt(r.offset, buffer.data(), static_cast<qint64>(got));
        received += got;
        if (got < r.length) {
            // Asking 131072 bytes at offset X and getting 65536 records a gap of 65536 at X +
            // 65536 and sets block to 65536. Requests already sent keep their length.
            gaps.push_back({r.offset + got, r.length - static_cast<std::uint32_t>(got)});
            // The server answers less than asked: ask no more than it gives from here on.
            block = std::max<std::uint32_t>(4096, static_cast<std::uint32_t>(got));
        }
        if (progress)
            progress(total, received);
        issue();
    }
    // Gaps are read one by one with blocking reads. A gap's read can itself come back short, so
    // the loop carries on from where it ended.
    for (std::size_t g = 0; g < gaps.size(); ++g) {
        Gap gap = gaps[g];
        while (gap.length > 0) {
            sftp_seek64(file, gap.offset);
            const ssize_t n = sftp_read(file, buffer.data(), gap.length);
            if (n < 0)
                fail(QStringLiteral("Cannot read %1").arg(shownPath));
            // An end inside a gap leaves received short of total, and the check below fails the
            // download.
            if (n == 0)
                break;
            watch.moved();
            const auto got = std::min<std::uint64_t>(static_cast<std::uint64_t>(n), gap.length);
            writeAt(gap.offset, buffer.data(), static_cast<qint64>(got));
            received += got;
            gap.offset += got;
            gap.length -= static_cast<std::uint32_t>(got);
            if (progress)
                progress(total, received);
        }
    }
    // A cancel or stall that cut the reads short is reported as such, not as a file that changed
    // on the server.
    if (m_cancel.isSet() || m_stalled)
        fail(QStringLiteral("Cannot read %1").arg(shownPath));
    // With 1000 bytes announced and 800 received, the text says 800 of the announced 1000 bytes
    // arrived.
    if (received != total)
        throw SftpError(QStringLiteral("%1 changed on the server while it was downloaded: %2 of the announced %3 bytes "
                                       "arrived. Nothing was kept; try again.")
                            .arg(shownPath)
                            .arg(received)
                            .arg(announced),
                        sftpcode::kChangedOnServer);
    // Flushing puts the buffered bytes into the file before it is renamed onto the target, which
    // is replaced in one step.
    if (!part.flush())
        throw localError(part.errorString());
    // The whole file arrived: it takes the place of an older one in one step.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(localPath).constData()) != 0)
        throw localError(QString::fromLocal8Bit(std::strerror(errno)));
    // Auto-removal is turned off only after the rename succeeds. Any throw before this point
    // leaves it on, so the partial file is deleted.
    part.setAutoRemove(false);
}

} // namespace runscope
