/*
 * Runs the remote open commands, from connecting through browsing and downloading to opening the
 * archive. OpenRemoteRun connects with the stored settings plus overrides, lists the root and
 * shows the remote dialog. While the dialog is up, the handlers in RemoteBrowse reach back through
 * mainWindow to list a connection ID's folder, fetch the customer message and re-establish a
 * dropped connection. Every session call goes through blocking(), which hands it to
 * RemoteUi::runBlocking. m_running keeps a second command from starting, and the Done guards close
 * the session on every way out. Passwords travel enciphered with cipherKeyText and are deciphered
 * only inside ConnectRemote, then wiped.
 */
#include "remoteretrieval.h"

#include "logdata/seams.h"
#include "logdata/textlines.h"
#include "logdata/trace.h"
#include "mrulist.h"
#include "remote/passwordvault.h"
#include "remote/tcrypt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <type_traits>

namespace runscope {

namespace {

const QString kConnectionError = QStringLiteral("Remote connection error!\n");
const QString kDownloadError = QStringLiteral("Download error!\n");
// A second remote command is not started while one runs (the session serves one at a time).
const QString kBusy = QStringLiteral("A remote command is running: wait for its end or cancel the download.");
// The customer message is a few lines typed by the customer; only this much of it is read.
constexpr std::uint64_t kMessageLimit = 1024 * 1024;
// Asked by EditConnectionSettings only when a typed password could not be written to a keychain.
// Yes keeps it in m_sessionPassword; No stores it enciphered in the settings.
const QString kNoKeychain = QStringLiteral(
    "No keychain answered, so the password cannot be kept safely on this computer.\n\n"
    "Keep the password for this session only?\n\n"
    "Yes: it is forgotten when the program ends.\n"
    "No: it is stored enciphered in the settings file, where anyone who can read that file can recover it.");

} // namespace

// ---- the remote dialog's handlers ----

void RemoteBrowse::FormShow()
{
    if (mainWindow) {
        // When no connection ID has been chosen yet, the first listed one is chosen, so the dialog
        // opens on a filled list.
        if (customerText.isEmpty() && !customers.isEmpty())
            customerText = customers.first();
        mainWindow->FillLogList(*this);
    }
}

void RemoteBrowse::CboCustomersChange(const QString &text)
{
    customerText = text;
    if (!mainWindow)
        return;
    // A connection that cannot be re-established marks the dialog cancelled, so it closes with
    // Cancel.
    if (mainWindow->EnsureRemoteConnection(rootFolder))
        mainWindow->FillLogList(*this);
    else
        cancelPressed = true;
}

void RemoteBrowse::ListViewColumnClick(const QString &caption)
{
    if (!mainWindow)
        return;
    // The selected name is taken before sorting so that the selection follows its item to its new
    // index. With nothing selected, or no matching name, the selection stays -1; if several items
    // share the name, the last one wins.
    const QString chosen = selected >= 0 ? items[static_cast<std::size_t>(selected)].name : QString();
    sort.columnClick(caption);
    sort.sort(items);
    selected = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!chosen.isEmpty() && items[i].name == chosen)
            selected = static_cast<int>(i);
}

void RemoteBrowse::ListViewSelectItem(int index, bool nowSelected)
{
    if (!mainWindow || index < 0 || index >= static_cast<int>(items.size()))
        return;
    if (!nowSelected) {
        // Deselecting an item other than the selected one leaves the selection as it is.
        if (selected == index)
            selected = -1;
        return;
    }
    selected = index;
    // The connection is checked before the message is fetched. A reset here may reconnect, which
    // can show the error and the settings dialog.
    if (!mainWindow->EnsureRemoteConnection(rootFolder)) {
        cancelPressed = true;
        return;
    }
    if (cancelPressed)
        return; // the dialog was cancelled meanwhile: fetch nothing more
    openEnabled = true;
    const QString messageFile = MessageFileName(items[static_cast<std::size_t>(index)].name);
    // With no message file name the memo keeps its previous text.
    if (!messageFile.isEmpty())
        memo = mainWindow->FetchRemoteText(messageFile, rootFolder + QLatin1Char('/') + customerText);
}

// ---- the main window's part ----

RemoteRetrieval::RemoteRetrieval(RemoteEnvironment environment) : m_env(std::move(environment))
{
    // A given config wins; otherwise it is read from the settings, which are opened only for this
    // read.
    m_config = m_env.config ? *m_env.config : RemoteConfig::Load(*m_env.settings.open());
}

RemoteRetrieval::~RemoteRetrieval()
{
    // Closes silently and wipes the password kept for this session.
    m_session.close(true);
    WipeBytes(m_sessionPassword);
}

// A void call simply runs. Otherwise the result is caught in an optional inside the call and moved
// out afterwards. Because runBlocking rethrows the work's error, the optional is never read unset.
template <typename F> auto RemoteRetrieval::blocking(F &&work, bool download)
{
    using R = decltype(work());
    if constexpr (std::is_void_v<R>) {
        m_env.ui.runBlocking([&] { work(); }, download);
    } else {
        std::optional<R> result;
        m_env.ui.runBlocking([&] { result.emplace(work()); }, download);
        return std::move(*result);
    }
}

// Port 22 is the standard SSH port. The stored default password is filled in only on request:
// OpenRemoteRun passes false, while ReconnectRemote and EditConnectionSettings pass true.
ConnectionSettings RemoteRetrieval::defaults(bool withDefaultPassword) const
{
    ConnectionSettings s;
    s.host = m_config.defaultHost;
    s.port = QStringLiteral("22");
    s.user = QStringLiteral("rscorvane");
    if (withDefaultPassword)
        s.password = m_config.defaultPasswordStored;
    return s;
}

void RemoteRetrieval::readSettings(ConnectionSettings &values)
{
    {
        // The opened settings end with this block, before the overrides are applied.
        const auto settings = m_env.settings.open();
        ReadConnectionSettings(*settings, values, m_env.vault, m_config.cipherKeyText);
    }
    const ConnectionOverrides &o = m_env.overrides;
    if (o.host)
        values.host = *o.host;
    if (o.port)
        values.port = *o.port;
    if (o.user)
        values.user = *o.user;
    // An override password is plain, so it is enciphered to match the stored form. If enciphering
    // fails, the stored value stays. The session password is used only when there is no override.
    if (o.password) {
        QByteArray stored = *o.password;
        if (EncryptText(stored, m_config.cipherKeyText))
            values.password = stored;
    } else if (!m_sessionPassword.isEmpty()) {
        values.password = m_sessionPassword; // typed earlier, kept for this session only
    }
    remoteUser = values.user;
}

void RemoteRetrieval::close(bool silent)
{
    m_session.close(silent);
}

// The settings are taken by value so that their copy of the password can be wiped at once. The
// deciphered copy lives only in options, and the Wipe guard clears it on every exit, a throw
// included.
void RemoteRetrieval::ConnectRemote(ConnectionSettings settings)
{
    SftpOptions options;
    options.host = settings.host;
    options.port = PortNumber(settings.port);
    options.user = settings.user;
    options.knownHostsFile = m_config.knownHostsFile;
    options.connectSeconds = m_config.connectSeconds;
    options.stallSeconds = m_config.stallSeconds;
    options.password = settings.password;
    WipeBytes(settings.password);
    DecryptText(options.password, m_config.cipherKeyText);
    struct Wipe {
        QByteArray &bytes;
        ~Wipe() { WipeBytes(bytes); }
    } wipe{options.password};
    // A key recorded on first contact is told about even when the log-in then fails.
    const auto tellNewHostKey = [&] {
        if (const QString &fingerprint = m_session.newHostKeyFingerprint(); !fingerprint.isEmpty()) {
            const QString text = HostKeyTrustedText(options.host, options.port, fingerprint);
            m_env.ports.setStatusText(text);
            m_env.ui.notice(text);
        }
    };
    // The error is rethrown after the host key is told, so the caller still sees the failure.
    try {
        blocking([&] { m_session.open(options); });
    } catch (const SftpError &) {
        tellNewHostKey();
        throw;
    }
    tellNewHostKey();
}

void RemoteRetrieval::OpenRemoteRun(const QString &root)
{
    if (m_running) {
        m_env.ports.message(kBusy);
        return;
    }
    m_running = true;
    // This guard clears mainWindow as well, so dialog handlers called after the command ends do
    // nothing.
    struct Done {
        RemoteRetrieval &r;
        ~Done()
        {
            r.m_session.close(true); // every way out leaves no connection behind
            r.m_browse.mainWindow = nullptr;
            r.m_running = false;
        }
    } done{*this};

    // With false, a missing password goes straight to the settings dialog. The empty-password
    // check throws kNoMessage, so no error is shown first.
    ConnectionSettings settings = defaults(false);
    readSettings(settings);
    for (;;) {
        // connecting
        try {
            if (settings.password.isEmpty())
                throw SftpError(QString(), sftpcode::kNoMessage);
            ConnectRemote(settings);
        } catch (const SftpError &e) {
            if (e.code() != sftpcode::kNoMessage)
                m_env.ports.error(kConnectionError + e.text());
            // If the settings dialog is accepted, the settings are read again, the old session is
            // closed with a notice, and the connection is tried again. If it is cancelled, the
            // session is closed silently and the command ends.
            if (EditConnectionSettings()) {
                readSettings(settings);
                close(false);
                continue;
            }
            close(true);
            return;
        }
        // browsing
        RemoteDialogResult result = RemoteDialogResult::Cancel;
        try {
            // The root's listing supplies the connection IDs for the dialog's combo box.
            const std::vector<SftpEntry> listing = blocking([&] { return m_session.listDirectory(root); });
            result = ShowRemoteDialog(listing, root);
        } catch (const SftpError &e) {
            m_env.ports.error(kConnectionError + e.text());
            close(false);
            return;
        }
        switch (result) {
        case RemoteDialogResult::Open:
            // Open with no valid selection starts again from connecting, with the settings read
            // afresh.
            if (m_browse.selected >= 0 && m_browse.selected < static_cast<int>(m_browse.items.size())) {
                const SftpEntry &chosen = m_browse.items[static_cast<std::size_t>(m_browse.selected)];
                const QString folder = root + QLatin1Char('/') + m_browse.customerText;
                const QString local = DownloadRemoteFile(chosen.name, folder, chosen.rawName);
                // The session is closed before opening, because the local archive no longer needs
                // it. A failed download returns "", and nothing is opened.
                close(false);
                if (!local.isEmpty())
                    OpenDownloadedRun(local, folder);
                return;
            }
            readSettings(settings);
            close(true);
            continue;
        case RemoteDialogResult::Retry:
            if (EditConnectionSettings()) {
                readSettings(settings);
                close(false);
                continue;
            }
            close(true);
            return;
        case RemoteDialogResult::Cancel:
            close(true);
            return;
        }
    }
}

RemoteDialogResult RemoteRetrieval::ShowRemoteDialog(const std::vector<SftpEntry> &listing, const QString &root)
{
    // The dialog state is reset at each showing except for sort, so a chosen column order carries
    // over. mainWindow is set only while the dialog is up.
    m_browse.rootFolder = root;
    m_browse.customers = ConnectionIds(listing);
    m_browse.customerText.clear();
    m_browse.items.clear();
    m_browse.selected = -1;
    m_browse.memo.clear();
    m_browse.openEnabled = false;
    m_browse.cancelPressed = false;
    m_browse.mainWindow = this;
    const RemoteDialogResult result = m_env.ui.showRemoteDialog(m_browse);
    m_browse.mainWindow = nullptr;
    return result;
}

void RemoteRetrieval::FillLogList(RemoteBrowse &browse)
{
    // Clearing before listing means a folder that fails to list leaves an empty list with nothing
    // selected.
    browse.items.clear();
    browse.selected = -1;
    browse.openEnabled = false;
    browse.memo.clear();
    const QString folder = browse.rootFolder + QLatin1Char('/') + browse.customerText;
    try {
        browse.items = LogArchives(blocking([&] { return m_session.listDirectory(folder); }));
    } catch (const SftpError &) {
        return; // a connection ID that cannot be listed shows an empty list
    }
    browse.sort.sort(browse.items);
}

// Returns "" when there is no session, no local name, no temporary folder, or no such file on the
// server. The download stops at kMessageLimit bytes. Each line is read as Latin-1 and ends with
// "\r\n", the last one included.
QString RemoteRetrieval::FetchRemoteText(const QString &fileName, const QString &remoteFolder)
{
    if (!m_session.active())
        return {};
    QString text;
    try {
        const QString absolute = blocking([&] { return m_session.requestAbsolutePath(remoteFolder); });
        const QString localName = LocalNameOf(fileName);
        if (localName.isEmpty() || !QDir().mkpath(m_env.tempFolder))
            return {};
        const QString localPath = m_env.tempFolder + QLatin1Char('/') + localName;
        const QByteArray remotePath = absolute.toUtf8() + '/' + serverName(remoteFolder, fileName, {});
        if (!blocking([&] { return m_session.fileExists(remotePath); }))
            return {};
        blocking([&] { m_session.downloadFile(remotePath, localPath, {}, kMessageLimit); });
        if (const std::optional<LogFile> file = LogFile::open(localPath)) {
            LineReader lines(file->text());
            std::string_view line;
            while (lines.next(line))
                text += QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size())) + QStringLiteral("\r\n");
        }
    } catch (const std::exception &) {
        // a missing or unreadable message leaves the memo as it is
    }
    return text;
}

QByteArray RemoteRetrieval::serverName(const QString &remoteFolder, const QString &fileName, const QByteArray &rawName)
{
    // Known raw bytes from the listing win. Otherwise a name holding replacement characters is
    // matched against a fresh listing of the folder, and the first entry with the same decoded
    // name gives its bytes. Any other name is sent as UTF-8.
    if (!rawName.isEmpty())
        return rawName;
    // A name that came back with replacement characters was not UTF-8 on the server: ask
    // for the bytes of the listed entry it stands for.
    if (fileName.contains(QChar::ReplacementCharacter)) {
        try {
            for (const SftpEntry &e : blocking([&] { return m_session.listDirectory(remoteFolder); }))
                if (e.name == fileName)
                    return e.rawName;
        } catch (const SftpError &) {
            // the download below reports what is wrong
        }
    }
    return fileName.toUtf8();
}

QString RemoteRetrieval::DownloadRemoteFile(const QString &fileName, const QString &remoteFolder,
                                            const QByteArray &rawName)
{
    QString localPath;
    // Without an active session, nothing is downloaded and "" is returned. On any error, localPath
    // is cleared, so "" always means that no local file is to be opened.
    if (m_session.active()) {
        try {
            const QString absolute = blocking([&] { return m_session.requestAbsolutePath(remoteFolder); });
            const QString localName = LocalNameOf(fileName);
            if (localName.isEmpty())
                throw SftpError(QStringLiteral("'%1' names no file.").arg(fileName), sftpcode::kLocalFile);
            if (!QDir().mkpath(m_env.tempFolder))
                throw SftpError(QStringLiteral("Cannot create %1").arg(m_env.tempFolder), sftpcode::kLocalFile);
            localPath = m_env.tempFolder + QLatin1Char('/') + localName;
            m_env.ports.setStatusText(QStringLiteral("Downloading Remote:") + remoteFolder + QLatin1Char('/') +
                                      fileName + QStringLiteral(", please wait..."));
            const QByteArray remotePath = absolute.toUtf8() + '/' + serverName(remoteFolder, fileName, rawName);
            // The true flag marks this as a transfer the user may end, through CancelDownload.
            blocking(
                [&] {
                    m_session.downloadFile(remotePath, localPath, [this](std::uint64_t total, std::uint64_t current) {
                        m_env.ui.progress(total, current);
                    });
                },
                true);
        } catch (const SftpError &e) {
            m_env.ports.error(kDownloadError + e.text());
            localPath.clear();
        }
        // Progress is reset after both success and failure.
        m_env.ui.progress(0, 0);
    }
    m_env.ports.setStatusText(QString());
    return localPath;
}

void RemoteRetrieval::OpenDownloadedRun(const QString &localPath, const QString &remoteFolder)
{
    // The entry takes the local file name. ReopenRemoteEntry later sends that name back as the
    // remote file name.
    const QString entry = QStringLiteral("Remote:") + remoteFolder + QLatin1Char('/') + QFileInfo(localPath).fileName();
    if (m_env.openDataSet)
        m_env.openDataSet(localPath, entry);
}

bool RemoteRetrieval::ReconnectRemote(const QString &root)
{
    (void)root; // every root is a folder of the one server of the stored settings
    // With true, the stored default password fills a gap. The loop runs until a connection
    // succeeds or the settings dialog is cancelled.
    ConnectionSettings settings = defaults(true);
    readSettings(settings);
    for (;;) {
        try {
            ConnectRemote(settings);
            return true;
        } catch (const SftpError &e) {
            m_env.ports.error(kConnectionError + e.text());
            if (EditConnectionSettings()) {
                readSettings(settings);
                close(false);
                continue;
            }
            close(true);
            return false;
        }
    }
}

bool RemoteRetrieval::EnsureRemoteConnection(const QString &rootFolder)
{
    // Without a session, no reconnection is tried. A cheap path request probes the link, and only
    // a connection reset leads to a reconnect; any other error gives false.
    if (!m_session.active())
        return false;
    try {
        blocking([&] { return m_session.requestAbsolutePath(QStringLiteral(".")); });
        return true;
    } catch (const SftpError &e) {
        if (e.code() == sftpcode::kConnectionReset) {
            close(true);
            return ReconnectRemote(rootFolder);
        }
        return false;
    }
}

bool RemoteRetrieval::EditConnectionSettings()
{
    // Reads only the stored values, without overrides or the session password as readSettings
    // applies them. The dialog shows an empty password box. Any accepted dialog returns true, even
    // when enciphering fails.
    ConnectionSettings values = defaults(true);
    {
        const auto settings = m_env.settings.open();
        ReadConnectionSettings(*settings, values, m_env.vault, m_config.cipherKeyText);
    }
    remoteUser = values.user;
    std::optional<RemoteUi::ConnectionFields> answer =
        m_env.ui.askConnection({values.host, values.port, values.user, QByteArray()});
    if (!answer)
        return false;
    values.host = answer->host;
    values.port = answer->port;
    values.user = answer->user;
    remoteUser = values.user;
    QByteArray password = answer->password;
    WipeBytes(answer->password);
    // The previous session password is wiped before the new one is placed, so the two are never
    // kept side by side.
    WipeBytes(m_sessionPassword);
    const auto settings = m_env.settings.open();
    // A typed password goes to the system keychain when there is one; the settings then
    // keep an empty value. Without a keychain the user chooses between this session only
    // and the enciphered form earlier versions stored (its key is in the program).
    if (!password.isEmpty() && m_env.vault && m_env.vault->write(password)) {
        WipeBytes(password);
        values.password.clear();
        WriteConnectionSettings(*settings, values, true);
        return true;
    }
    // An empty password removes any keychain entry, and the confirmation question is never asked
    // for it.
    if (password.isEmpty() && m_env.vault)
        m_env.vault->remove();
    const bool sessionOnly = !password.isEmpty() && m_env.ports.confirm(kNoKeychain);
    if (EncryptText(password, m_config.cipherKeyText)) {
        if (sessionOnly) {
            m_sessionPassword = password;
            values.password.clear(); // an older stored password is not kept beside the new one
        } else {
            values.password = password;
        }
        WriteConnectionSettings(*settings, values, false);
    } else {
        // errno is traced as the only report of the failure; the dialog still counts as accepted.
        traceLine(QStringLiteral("|      Encryption error:%1       |").arg(errno));
    }
    WipeBytes(password);
    return true;
}

void RemoteRetrieval::ReopenRemoteEntry(const QString &entry)
{
    if (m_running) {
        m_env.ports.message(kBusy);
        return;
    }
    if (!MruList::IsRemote(entry))
        return;
    m_running = true;
    // No dialog is shown by this command, so only the session and the running flag need resetting.
    struct Done {
        RemoteRetrieval &r;
        ~Done()
        {
            r.m_session.close(true);
            r.m_running = false;
        }
    } done{*this};
    // Strips "Remote:" (7 characters). For "Remote:cust/id7/run1.zip", rest is "cust/id7/run1.zip"
    // and cut is 8, giving folder "cust/id7", file "run1.zip" and root "cust". With no separator
    // at all, cut is -1, so the folder is empty and the whole rest becomes the file name.
    const QString rest = entry.mid(7);
    const qsizetype cut = std::max(rest.lastIndexOf(QLatin1Char('/')), rest.lastIndexOf(QLatin1Char('\\')));
    const QString folder = rest.left(std::max<qsizetype>(cut, 0));
    const QString fileName = rest.mid(cut + 1);
    const QString root = folder.section(QLatin1Char('/'), 0, 0);
    if (!ReconnectRemote(root))
        return;
    // No raw name is known here, so a name holding replacement characters is resolved by relisting
    // the folder.
    const QString local = DownloadRemoteFile(fileName, folder);
    close(false);
    if (!local.isEmpty())
        OpenDownloadedRun(local, folder);
}

} // namespace runscope
