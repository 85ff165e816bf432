// runscope-cli open: a log file or an archive opened as "&Open" does, without a window.
#include "commands.h"
#include "jsonwriter.h"

#include "logfilenames.h"
#include "mrulist.h"
#include "opendataset.h"
#include "profile.h"
#include "runtree.h"
#include "seams.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace runscope::cli {

namespace {

// Records what the window would paint.
class RecordingOpenHost : public OpenHost {
public:
    void SetBusy(bool) override {}
    void SetProgressMax(int) override {}
    void SetProgress(int) override {}
    void SetStatusText(const QString &text) override { status.append(text); }
    void RepaintStatusBar() override {}
    void ProcessEvents() override {}
    QStringList status;
};

// Records the messages; opening asks nothing else.
class RecordingPrompter : public Prompter {
public:
    void message(const QString &text) override { asked.append(text); }
    bool confirm(const QString &text) override { asked.append(text); return false; }
    bool warnOkCancel(const QString &text) override { asked.append(text); return false; }
    std::optional<QString> inputText(const QString &, const QString &, const QString &) override { return std::nullopt; }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString &, const QString &) override { return std::nullopt; }
    QStringList asked;
};


} // namespace

int runOpenCommand(const QStringList &args)
{
    QString path;
    QString temp;
    bool expert = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--expert")) {
            expert = true;
        } else if (arg == QLatin1String("--temp")) {
            if (++i >= args.size())
                return usageError(QStringLiteral("--temp needs a folder"));
            temp = args.at(i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            return usageError(QStringLiteral("open takes one path"));
        }
    }
    if (path.isEmpty() || temp.isEmpty())
        return usageError(QStringLiteral("usage: runscope-cli open PATH --temp DIR [--expert]"));
    if (!QDir().mkpath(temp))
        return usageError(QStringLiteral("cannot create the folder '%1'").arg(temp));
    temp = QDir::cleanPath(QFileInfo(temp).absoluteFilePath());
    path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());

    StartupModes modes;
    modes.expertMode = expert;
    const ColorProfile profile = ColorProfile::Defaults();
    RunTree tree(modes, profile);
    std::vector<TViewNodeData *> records;
    QObject::connect(&tree, &RunTree::runNodeAdded,
                     [&records](TreeNode *node) { records.push_back(node->record<TViewNodeData>()); });
    MruList mru; // kept in memory: the user's settings stay untouched
    const QStringList known = KnownLogFiles(expert);
    RecordingPrompter prompter;
    RecordingOpenHost host;
    const QString startFolder = QDir::currentPath();
    DataSetOpener opener(OpenContext{tree, mru, known, expert, temp, prompter, host});
    opener.OpenDataSet(path, path);
    QDir::setCurrent(startFolder);

    JsonWriter json(stdout);
    json.beginObject();
    json.key("tree");
    json.beginArray();
    for (const auto &top : tree.topLevel()) {
        json.beginObject();
        json.key("text");
        json.value(top->text);
        json.key("runs");
        json.beginArray();
        for (const auto &run : top->children)
            json.value(run->text);
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("records");
    json.beginArray();
    for (const TViewNodeData *r : records) {
        json.beginObject();
        json.key("name");
        json.value(r->name);
        json.key("folder");
        json.value(r->folder);
        json.endObject();
    }
    json.endArray();
    json.key("extracted");
    json.value(opener.extracted);
    json.key("messages");
    json.value(prompter.asked);
    json.key("status");
    json.value(host.status);
    json.key("mru");
    json.value(mru.entries());
    json.endObject();
    json.newline();
    json.flush();
    return 0;
}

} // namespace runscope::cli
