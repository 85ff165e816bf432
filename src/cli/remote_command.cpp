// runscope-cli remote: the support server browsed and an archive fetched as the remote
// commands do (stored settings, host-key record, password log-in), without a window.
#include "commands.h"
#include "jsonwriter.h"

#include "app/remoteretrieval.h"
#include "logdata/seams.h"
#include "remote/passwordvault.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace runscope::cli {

namespace {

// No one to ask: the settings dialog is cancelled, the remote dialog is never shown.
class NoDialogs : public RemoteUi {
public:
    // Every connection prompt is answered as cancelled, and every remote dialog with Cancel.
    std::optional<ConnectionFields> askConnection(const ConnectionFields &) override { return std::nullopt; }
    RemoteDialogResult showRemoteDialog(RemoteBrowse &) override { return RemoteDialogResult::Cancel; }
    // stdout carries the JSON answer; notices go to stderr.
    void notice(const QString &text) override { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }
};

// Prefers the first recorded message over the fallback, so a specific error text replaces the
// generic one.
QString firstMessage(const ScriptedPorts &ports, const QString &fallback)
{
    return ports.messages.isEmpty() ? fallback : ports.messages.first();
}

} // namespace

// Declared ahead so the wrapper below can call it inside its try block.
int runRemote(const QStringList &args);

// An error outside the session's (a port that is no number, a settings value of the wrong
// type) ends the command with its text, as the window's default error handling shows it.
int runRemoteCommand(const QStringList &args)
{
    // Only std::exception is caught; its what() text is printed through printError, whose return
    // value becomes the exit code.
    try {
        return runRemote(args);
    } catch (const std::exception &e) {
        return printError(QString::fromLocal8Bit(e.what()));
    }
}

int runRemote(const QStringList &args)
{
    const QString usage =
        QStringLiteral("usage: runscope-cli remote list ROOT [ID] | remote fetch ROOT/ID/FILE --temp DIR [--expert] "
                       "[--host H] [--port P] [--user U] [--known-hosts FILE]");
    QStringList words;
    QString temp;
    QString knownHosts;
    bool expert = false;
    ConnectionOverrides overrides;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // next advances the loop's own index, so the option's value is not seen again as an
        // argument. It returns false when the option is the last argument.
        const auto next = [&](QString &into) {
            if (++i >= args.size())
                return false;
            into = args.at(i);
            return true;
        };
        QString value;
        if (arg == QLatin1String("--expert")) {
            expert = true;
        } else if (arg == QLatin1String("--temp")) {
            if (!next(temp))
                return usageError(usage);
        } else if (arg == QLatin1String("--known-hosts")) {
            if (!next(knownHosts))
                return usageError(usage);
        } else if (arg == QLatin1String("--host") || arg == QLatin1String("--port") || arg == QLatin1String("--user")) {
            if (!next(value))
                return usageError(usage);
            (arg == QLatin1String("--host")   ? overrides.host
             : arg == QLatin1String("--port") ? overrides.port
                                              : overrides.user) = value;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else {
            words << arg;
        }
    }
    // A variable that is set but empty still sets the password override, to an empty value.
    if (qEnvironmentVariableIsSet("RUNSCOPE_PASSWORD"))
        overrides.password = qgetenv("RUNSCOPE_PASSWORD");

    // list accepts "list ROOT" or "list ROOT ID"; fetch accepts exactly "fetch PATH" and also
    // needs --temp. Any other shape is a usage error. --temp given with list is accepted but never
    // created.
    const bool list = words.size() >= 2 && words.size() <= 3 && words.first() == QLatin1String("list");
    const bool fetch = words.size() == 2 && words.first() == QLatin1String("fetch") && !temp.isEmpty();
    if (!list && !fetch)
        return usageError(usage);
    if (fetch) {
        // The temporary folder is created and made absolute only for fetch.
        if (!QDir().mkpath(temp))
            return usageError(QStringLiteral("cannot create the folder '%1'").arg(temp));
        temp = QDir::cleanPath(QFileInfo(temp).absoluteFilePath());
    }

    SettingsStore settings;
    // The remote configuration comes from the stored settings. --known-hosts replaces only the
    // host-key file, made absolute.
    RemoteConfig config = RemoteConfig::Load(*settings.open());
    if (!knownHosts.isEmpty())
        config.knownHostsFile = QFileInfo(knownHosts).absoluteFilePath();
    std::unique_ptr<PasswordVault> vault = SystemPasswordVault();
    ScriptedPorts ports;
    NoDialogs ui;
    RemoteRetrieval remote(RemoteEnvironment{settings, vault.get(), ports, ui, temp, {}, overrides, config});

    if (list) {
        const QString root = words.at(1);
        // When the connection fails, the first recorded message is printed, or the generic text if
        // none was recorded.
        if (!remote.ReconnectRemote(root))
            return printError(firstMessage(ports, QStringLiteral("Remote connection error!\n")));
        JsonWriter json(stdout);
        // Two words list the connection ids found under ROOT; three words list the archives in
        // ROOT/ID.
        if (words.size() == 2) {
            std::vector<SftpEntry> listing;
            try {
                listing = remote.session().listDirectory(root);
            } catch (const SftpError &e) {
                // The session is closed before the error is printed, as on every exit after
                // connecting.
                remote.session().close(false);
                return printError(QStringLiteral("Remote connection error!\n") + e.text());
            }
            json.beginObject();
            json.key("root");
            json.value(root);
            json.key("ids");
            json.value(ConnectionIds(listing));
            json.endObject();
        } else {
            RemoteBrowse browse;
            browse.rootFolder = root;
            browse.customerText = words.at(2);
            browse.mainWindow = &remote;
            remote.FillLogList(browse);
            json.beginObject();
            json.key("folder");
            json.value(root + QLatin1Char('/') + browse.customerText);
            json.key("archives");
            json.beginArray();
            for (const SftpEntry &e : browse.items) {
                json.beginObject();
                json.key("name");
                json.value(e.name);
                json.key("size");
                json.value(static_cast<long long>(e.size));
                json.key("kb");
                // Whole kilobytes by integer division, so 1536 bytes gives 1 and 1023 bytes gives
                // 0.
                json.value(static_cast<long long>(e.size / 1024));
                json.endObject();
            }
            json.endArray();
            json.endObject();
        }
        remote.session().close(false);
        json.newline();
        json.flush();
        return 0;
    }

    // fetch ROOT/ID/FILE: the recently-used entry's road, with the customer message
    const QString path = words.at(1);
    // Cuts at the later of the last '/' and the last '\\'. For "logs/17/a.zip" the cut is 7,
    // giving folder "logs/17" and file "a.zip". A cut of -1 (no separator) or 0 (leading
    // separator) is rejected.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    if (cut <= 0)
        return usageError(usage);
    const QString folder = path.left(cut);
    const QString fileName = path.mid(cut + 1);
    // The root is the folder text before its first '/', so "logs/17" gives "logs".
    const QString root = folder.section(QLatin1Char('/'), 0, 0);
    if (!remote.ReconnectRemote(root))
        return printError(firstMessage(ports, QStringLiteral("Remote connection error!\n")));
    const QString local = remote.DownloadRemoteFile(fileName, folder);
    QString message;
    // The message file is fetched only after a successful download, and only when MessageFileName
    // returns a name.
    if (!local.isEmpty()) {
        const QString messageFile = MessageFileName(fileName);
        if (!messageFile.isEmpty())
            message = remote.FetchRemoteText(messageFile, folder);
    }
    // The session is closed before the result is checked, so it closes on both success and
    // failure.
    remote.session().close(false);
    if (local.isEmpty())
        return printError(firstMessage(ports, QStringLiteral("Download error!\n")));
    // The name uses the downloaded file's name, for example "Remote:logs/17/a.zip".
    const QString displayName = QStringLiteral("Remote:") + folder + QLatin1Char('/') + QFileInfo(local).fileName();
    // The extra keys are added inside the same JSON object that openAndPrint writes.
    return openAndPrint(local, displayName, temp, expert, [&](JsonWriter &json) {
        json.key("local");
        json.value(local);
        json.key("displayName");
        json.value(displayName);
        json.key("message");
        json.value(message);
    });
}

} // namespace runscope::cli
