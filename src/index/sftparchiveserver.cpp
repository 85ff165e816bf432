/*
 * Lists and downloads log archives on a remote server over one SFTP session held by
 * RemoteRetrieval. The session is built from stored settings, with a UI that cancels every
 * question. Each public call first makes sure the session is active and reconnects when it is not.
 * SFTP failures go through failed(), which probes the session. If the connection is gone, it
 * closes the session and throws ServerLost; otherwise it throws IndexError, since only the file or
 * folder is at fault.
 */
#include "sftparchiveserver.h"

#include "logdata/seams.h"
#include "remote/remotebrowser.h"

#include <algorithm>

namespace runscope::index {

class SftpArchiveServer::Impl {
    // No one to ask: the settings dialog is cancelled, the remote dialog never shown.
    class NoDialogs : public RemoteUi {
    public:
        // Notices go to the optional callback and are dropped when there is none.
        explicit NoDialogs(std::function<void(const QString &)> notice) : m_notice(std::move(notice)) {}
        std::optional<ConnectionFields> askConnection(const ConnectionFields &) override { return std::nullopt; }
        RemoteDialogResult showRemoteDialog(RemoteBrowse &) override { return RemoteDialogResult::Cancel; }
        void notice(const QString &text) override
        {
            if (m_notice)
                m_notice(text);
        }

    private:
        std::function<void(const QString &)> m_notice;
    };

public:
    Impl(SettingsStore settings, PasswordVault *vault, ConnectionOverrides overrides, RemoteConfig config,
         std::function<void(const QString &)> notice)
        : ui(std::move(notice)),
          remote(
              RemoteEnvironment{std::move(settings), vault, ports, ui, {}, {}, std::move(overrides), std::move(config)})
    {
    }
    // Declared before remote, so ports and ui are constructed before RemoteRetrieval receives them
    // and destroyed after it.
    ScriptedPorts ports;
    NoDialogs ui;
    RemoteRetrieval remote;
};

SftpArchiveServer::SftpArchiveServer(SettingsStore settings, PasswordVault *vault, ConnectionOverrides overrides,
                                     RemoteConfig config, std::function<void(const QString &)> notice)
    : m(std::make_unique<Impl>(std::move(settings), vault, std::move(overrides), std::move(config), std::move(notice)))
{
}

SftpArchiveServer::~SftpArchiveServer()
{
    // The session is closed when the server object goes away.
    m->remote.session().close(false);
}

void SftpArchiveServer::ensureConnected()
{
    if (!m->remote.session().active())
        reconnect();
}

void SftpArchiveServer::reconnect()
{
    m->remote.session().close(true);
    // Cleared so that, after a failed attempt, the last entry belongs to this attempt.
    m->ports.errors.clear();
    // Every root is a folder of the one server of the stored settings.
    if (!m->remote.ReconnectRemote(QString())) {
        const QString text =
            m->ports.errors.isEmpty() ? QStringLiteral("Remote connection error!\n") : m->ports.errors.last();
        // ports.errors holds the failure text; when it is empty, a generic message is reported
        // instead.
        throw ServerLost(text.trimmed());
    }
}

void SftpArchiveServer::failed(const SftpError &e, const QString &prefix)
{
    // An operation that failed on a live connection is this file's or folder's problem; one
    // whose connection no longer answers is worth another connection.
    bool alive = m->remote.session().active();
    if (alive) {
        try {
            // A cheap round trip; if even this fails, the connection is taken as lost.
            m->remote.session().requestAbsolutePath(QStringLiteral("."));
        } catch (const SftpError &) {
            alive = false;
        }
    }
    if (!alive) {
        m->remote.session().close(true);
        throw ServerLost(QStringLiteral("Remote connection error!\n") + e.text());
    }
    throw IndexError(prefix + e.text());
}

std::vector<ServerArchive> SftpArchiveServer::archives(const QString &location)
{
    ensureConnected();
    SftpSession &session = m->remote.session();
    // "logs/42" gives root "logs" and id "42". "logs" alone gives an empty id, and then every
    // connection id listed under the root is scanned.
    const QString root = location.section(QLatin1Char('/'), 0, 0);
    const QString id = location.section(QLatin1Char('/'), 1);
    std::vector<ServerArchive> found;
    try {
        const QStringList ids = id.isEmpty() ? ConnectionIds(session.listDirectory(root)) : QStringList{id};
        for (const QString &each : ids) {
            const QString folder = root + QLatin1Char('/') + each;
            std::vector<SftpEntry> items = LogArchives(session.listDirectory(folder));
            LogListSort().sort(items); // by name, as the list shows them first
            for (const SftpEntry &e : items)
                found.push_back({folder, e.name, e.rawName, e.size});
        }
    } catch (const SftpError &e) {
        // failed() always throws, so archives found before the error are not returned.
        failed(e, QStringLiteral("Cannot list remote:%1: ").arg(location));
    }
    return found;
}

void SftpArchiveServer::download(const ServerArchive &archive, const QString &localPath)
{
    ensureConnected();
    SftpSession &session = m->remote.session();
    try {
        const QString absolute = session.requestAbsolutePath(archive.folder);
        // The folder is resolved to an absolute path on the server, and the stored raw name is
        // appended as bytes.
        session.downloadFile(absolute.toUtf8() + '/' + archive.rawName, localPath);
    } catch (const SftpError &e) {
        failed(e, QStringLiteral("Download error!\n"));
    }
}

} // namespace runscope::index
