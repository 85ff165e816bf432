// runscope-cli open: a log file or an archive opened as "&Open" does, without a window.
#include "commands.h"
#include "jsonwriter.h"

#include "app/mrulist.h"
#include "app/opendataset.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "logdata/logfilenames.h"
#include "logdata/seams.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <limits>

namespace runscope::cli {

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

    return openAndPrint(path, path, temp, expert, {});
}

int openAndPrint(const QString &path, const QString &entry, const QString &temp, bool expert,
                 const std::function<void(JsonWriter &)> &more)
{
    StartupModes modes;
    modes.expertMode = expert;
    const ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model(modes, profile);
    RunTreeNavigation tree(model); // no window operations: runs are listed, not opened
    std::vector<TViewNodeData *> records;
    QObject::connect(&model, &RunTreeModel::runNodeAdded,
                     [&records](TreeNode *node) { records.push_back(node->record<TViewNodeData>()); });
    MruList mru; // kept in memory: the user's settings stay untouched
    const QStringList known = KnownLogFiles(expert);
    ScriptedPorts ports; // records the status texts and the messages; opening asks nothing else
    ports.confirmByDefault = false;
    ports.okByDefault = false;
    OpenHost host; // no tree, progress bar or event loop to serve
    OpenContext context{tree, mru, known, expert, temp, ports, host};
    context.folderPerArchive = false; // one archive per call: DIR is its folder
    // Nobody to ask about a large archive: the command was asked to open it, and the
    // free-space margin still stops it before the disk fills.
    context.limits.askAboveBytes = std::numeric_limits<std::uint64_t>::max();
    DataSetOpener opener(context);
    opener.OpenDataSet(path, entry);

    JsonWriter json(stdout);
    json.beginObject();
    json.key("tree");
    json.beginArray();
    for (const auto &top : model.topLevel()) {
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
    json.value(ports.asked);
    json.key("status");
    json.value(ports.status);
    json.key("mru");
    json.value(mru.entries());
    if (more)
        more(json);
    json.endObject();
    json.newline();
    json.flush();
    return 0;
}

} // namespace runscope::cli
