// runscope-cli compare: the run workspace's compare window over one graph window per run,
// drawn offscreen; the members' colours after the assignment as JSON, the picture as PNG.
#include "commands.h"
#include "jsonwriter.h"
#include "renderoptions.h"

#include "app/offscreenframe.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "app/workspace.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/compare/comparecomposition.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace runscope::cli {

namespace {

// Gathers the canvases of the compare window's member windows and waits until every one has drawn;
// a member window without a canvas is left out of the wait.
bool waitUntilDrawn(RunWorkspace &workspace, const CompareWindowHost &members)
{
    std::vector<GraphCanvas *> canvases;
    for (int i = 0; i < members.memberCount(); ++i)
        if (GraphCanvas *c = workspace.canvas(members.memberWindow(i)))
            canvases.push_back(c);
    return WaitUntilDrawn(canvases);
}

} // namespace

int runCompareCommand(const QStringList &args)
{
    QStringList folders;
    QString out;
    // Default picture size, replaced by --size.
    QSize size(1200, 700);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--out")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--out needs a file name"));
            out = args[++i];
        } else if (a == QLatin1String("--size")) {
            // The ++i inside the condition consumes the value, so a bad size is reported without a
            // separate check.
            if (i + 1 >= args.size() || !parseSize(args[++i], size))
                return usageError(QStringLiteral("--size needs WIDTHxHEIGHT"));
        } else if (a.startsWith(QLatin1String("--"))) {
            // Any other "--" argument is rejected; every other argument is taken as a run folder.
            return usageError(QStringLiteral("unexpected argument '%1'").arg(a));
        } else {
            folders << a;
        }
    }
    // Two or more folders are needed, and the same folder given twice counts as two.
    if (folders.size() < 2)
        return usageError(QStringLiteral("compare needs two or more run folders"));
    for (const QString &f : folders)
        if (!QFileInfo(f).isDir())
            return usageError(QStringLiteral("'%1' is not a folder").arg(f));

    // The tree lists the runs, opens their windows as selecting them does (a folder given
    // again: the run's second window, as with Ctrl) and opens the compare as the "Compare"
    // command does, all in a workspace without a screen.
    const StartupModes modes;
    const ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model(modes, profile);
    RunTreeNavigation tree(model);
    const KeyState keys;
    ScriptedPorts ports;
    ports.confirmByDefault = false;
    QStringList errors;
    RunWindowContext context{tree, ports, modes, keys, {}, {}, {}, {}, {}, {}, {}, {}};
    // Errors are collected here rather than shown, and are printed on stderr once the composition
    // is drawn.
    context.showError = [&errors](const QString &text) { errors.append(text); };
    OffscreenFrame frame(std::move(context), size);
    // Each window that opens gets the default profile's shown state and colour for every channel.
    frame.SetWindowSetup([&profile](GraphCanvas &c) {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            c.ShowChannel(ch, profile.shown[std::size_t(ch)]);
            c.SetChannelColor(ch, profile.color[std::size_t(ch)]);
        }
    });
    RunWorkspace &workspace = frame.workspace();
    workspace.SetAnnotationsKept(false); // the members draw what the options say
    tree.setWindowOps(&workspace);

    std::vector<TViewNodeData *> runs;
    for (const QString &f : folders) {
        const QString folder = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        TreeNode *runNode = model.AddRunNode(folder + QStringLiteral("/Pump A.txt"));
        TViewNodeData *run = runNode->record<TViewNodeData>();
        // The same folder yields the same run record, so `again` is true for its second mention
        // and opens the run's second window; the record is still pushed twice, so the compare gets
        // both windows.
        const bool again = std::find(runs.begin(), runs.end(), run) != runs.end();
        runs.push_back(run);
        // Remembered so that only the questions asked while opening this run are echoed to stderr.
        const qsizetype asked = ports.asked.size();
        try {
            workspace.OpenRunWindow(runNode, again);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "runscope-cli: %s\n", e.what());
            // A run that fails to open is the program's own error (exit 1), not a usage error.
            return 1;
        }
        for (qsizetype i = asked; i < ports.asked.size(); ++i)
            std::fprintf(stderr, "%s\n", ports.asked[i].toLocal8Bit().constData());
    }
    const TreeNode *compareNode = tree.CompareGraphs1Execute(runs);
    const WindowId compareWindow = compareNode->record<TCompareNodeData>()->window;
    CompareComposition *composition = workspace.composition(compareWindow);
    CompareWindowHost *members = workspace.compareHost(compareWindow);
    // Without a composition or a member host there is nothing to draw or report.
    if (!composition || !members)
        return 1;

    if (!waitUntilDrawn(workspace, *members))
        return drawingTimedOut();
    composition->DrawResizeTimerTimer(); // sizes the members (already this size) and composes
    for (const QString &e : errors)
        std::fprintf(stderr, "runscope-cli: %s\n", e.toLocal8Bit().constData());

    // The picture is saved before any JSON goes out, so a failed save leaves stdout empty.
    if (!out.isEmpty() && !composition->picture().save(out, "PNG", 80)) {
        std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", out.toLocal8Bit().constData());
        return 1;
    }
    JsonWriter json(stdout);
    json.beginObject();
    json.key("caption");
    json.value(compareNode->text);
    json.key("members");
    json.beginArray();
    // One array of channel colours per member; a member without an open canvas gives zeros, so
    // every array holds kChannelCount values.
    for (int i = 0; i < members->memberCount(); ++i) {
        const GraphCanvas *c = members->openMember(i);
        json.beginArray();
        for (int ch = 0; ch < kChannelCount; ++ch)
            json.value(static_cast<long long>(c ? c->ChannelColor(ch) : 0));
        json.endArray();
    }
    json.endArray();
    json.endObject();
    json.newline();
    json.flush();
    frame.CloseAll();
    return 0;
}

} // namespace runscope::cli
