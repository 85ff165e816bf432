#pragma once
// Remote retrieval, widget-free: the open commands that browse a root of the support
// server ("cust", "internal", "internal-sj"), the connection stage with its settings
// dialog, the remote dialog's handlers over its state (RemoteBrowse), the customer
// message, the download into the temporary folder and the opening of the archive under a
// "Remote:" entry, and the reopening of such an entry from the recently-used list.
// User-interface thread only; the frame runs the session's blocking calls elsewhere
// (RemoteUi::runBlocking) so the window stays alive.

#include "remote/connectionsettings.h"
#include "remote/remotebrowser.h"
#include "remote/sftpsession.h"
#include "settingsstore.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace runscope {

class PasswordVault;
class RemoteRetrieval;
class UserPorts;

enum class RemoteDialogResult { Open, Retry, Cancel };

// The remote dialog's state and handlers; the dialog (or a script) shows it and calls them.
struct RemoteBrowse {
    RemoteRetrieval *mainWindow = nullptr; // while unset the handlers do nothing
    QString rootFolder;
    QStringList customers;        // CboCustomers' items, sorted as text
    QString customerText;         // CboCustomers' text
    std::vector<SftpEntry> items; // ListView's items in their order
    int selected = -1;
    QString memo;
    bool openEnabled = false;
    bool cancelPressed = false; // a handler pressed "Cancel": the dialog closes with Cancel
    LogListSort sort;           // kept from one showing to the next

    void FormShow();
    void CboCustomersChange(const QString &text);
    void ListViewColumnClick(const QString &caption);
    void ListViewSelectItem(int index, bool nowSelected);
    QString caption() const { return QStringLiteral("Open remote log files in /") + rootFolder; }
};

class RemoteUi {
public:
    virtual ~RemoteUi() = default;
    struct ConnectionFields {
        QString host;
        QString port;
        QString user;
        QByteArray password; // plain, only on the way back from the dialog
    };
    // The connection settings dialog over `shown` (its password box empty); nothing when
    // cancelled.
    virtual std::optional<ConnectionFields> askConnection(const ConnectionFields &shown) = 0;
    // The remote dialog, modal, over `browse`.
    virtual RemoteDialogResult showRemoteDialog(RemoteBrowse &browse) = 0;
    // Runs `work` and returns when it has ended, rethrowing its error. The window runs it on
    // another thread and keeps serving its messages meanwhile; `download`: a transfer the
    // user may cancel.
    virtual void runBlocking(const std::function<void()> &work, bool download)
    {
        (void)download;
        work();
    }
    // A notice beside the status text (a host key trusted on first contact).
    virtual void notice(const QString &text) { (void)text; }
    // A download's progress, on the thread that runs the work.
    virtual void progress(std::uint64_t total, std::uint64_t current)
    {
        (void)total;
        (void)current;
    }
};

// Values given for one call instead of the stored ones (runscope-cli's flags).
struct ConnectionOverrides {
    std::optional<QString> host;
    std::optional<QString> port;
    std::optional<QString> user;
    std::optional<QByteArray> password; // plain
};

struct RemoteEnvironment {
    SettingsStore settings;
    PasswordVault *vault = nullptr;
    UserPorts &ports;
    RemoteUi &ui;
    QString tempFolder;
    // OpenDataSet of the opening (local path, recently-used entry).
    std::function<void(const QString &, const QString &)> openDataSet;
    ConnectionOverrides overrides;
    std::optional<RemoteConfig> config; // nothing: read from the settings
};

class RemoteRetrieval {
public:
    explicit RemoteRetrieval(RemoteEnvironment environment);
    ~RemoteRetrieval();
    RemoteRetrieval(const RemoteRetrieval &) = delete;
    RemoteRetrieval &operator=(const RemoteRetrieval &) = delete;

    // The open commands. Refused with a message while another remote command runs.
    void OpenRemoteRun(const QString &root);
    // The recently-used entry "Remote:" + folder + "/" + file.
    void ReopenRemoteEntry(const QString &entry);

    void ConnectRemote(ConnectionSettings settings);
    RemoteDialogResult ShowRemoteDialog(const std::vector<SftpEntry> &listing, const QString &root);
    void FillLogList(RemoteBrowse &browse);
    QString FetchRemoteText(const QString &fileName, const QString &remoteFolder);
    // `rawName`: the server's bytes of the file name when known (from the listing).
    QString DownloadRemoteFile(const QString &fileName, const QString &remoteFolder, const QByteArray &rawName = {});
    void OpenDownloadedRun(const QString &localPath, const QString &remoteFolder);
    bool ReconnectRemote(const QString &root);
    bool EnsureRemoteConnection(const QString &rootFolder);
    bool EditConnectionSettings();

    // Ends a running download (the cancel button).
    void CancelDownload() { m_session.cancel(); }
    bool running() const { return m_running; }
    SftpSession &session() { return m_session; }
    const RemoteConfig &config() const { return m_config; }
    RemoteBrowse &browse() { return m_browse; }
    QString remoteUser;

private:
    ConnectionSettings defaults(bool withDefaultPassword) const;
    void readSettings(ConnectionSettings &values);
    void close(bool silent);
    template <typename F> auto blocking(F &&work, bool download = false);
    QByteArray serverName(const QString &remoteFolder, const QString &fileName, const QByteArray &rawName);

    RemoteEnvironment m_env;
    RemoteConfig m_config;
    SftpSession m_session;
    RemoteBrowse m_browse;
    bool m_running = false;
    QByteArray m_sessionPassword; // enciphered; typed and kept for this session only
};

} // namespace runscope
