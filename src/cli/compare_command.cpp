// runscope-cli compare: the compare window's own composition over one graph window per run,
// drawn offscreen; the members' colours after the assignment as JSON, the picture as PNG.
#include "commands.h"
#include "jsonwriter.h"
#include "renderoptions.h"

#include "app/profile.h"
#include "app/treenavigation.h"

#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/compare/comparecomposition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace runscope::cli {

namespace {

// A graph window on its own that tells the compare window when it has drawn.
class MemberHost : public StandaloneGraphHost {
public:
    std::function<void()> drawn;
    void drawingFinished() override
    {
        StandaloneGraphHost::drawingFinished();
        if (drawn)
            drawn();
    }
};

// The compare window's host over graph windows without widgets.
class OffscreenCompareHost : public CompareHost {
public:
    std::vector<std::unique_ptr<GraphCanvas>> *members = nullptr;
    int memberCount() const override { return int(members->size()); }
    GraphCanvas *member(int i) override { return openMember(i); }
    GraphCanvas *openMember(int i) const override { return (*members)[std::size_t(i)].get(); }
    void setMemberChannelColor(int i, int channel, std::uint32_t color) override
    {
        openMember(i)->SetChannelColor(channel, color);
    }
    void sizeMember(int i, QSize size) override { openMember(i)->SetPanelSize(size); }
    void processEvents() override { QCoreApplication::processEvents(); }
};

void waitUntilDrawn(const std::vector<std::unique_ptr<GraphCanvas>> &canvases)
{
    const auto complete = [&] {
        for (const auto &c : canvases)
            if (!c->IsDrawingComplete())
                return false;
        return true;
    };
    while (!complete()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!complete())
            QThread::usleep(200);
    }
    // The last notifications (NotifyTimer) arrive after the passes are complete.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int runCompareCommand(const QStringList &args)
{
    QStringList folders;
    QString out;
    QSize size(1200, 700);
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--out")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--out needs a file name"));
            out = args[++i];
        } else if (a == QLatin1String("--size")) {
            if (i + 1 >= args.size() || !parseSize(args[++i], size))
                return usageError(QStringLiteral("--size needs WIDTHxHEIGHT"));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unexpected argument '%1'").arg(a));
        } else {
            folders << a;
        }
    }
    if (folders.size() < 2)
        return usageError(QStringLiteral("compare needs two or more run folders"));
    for (const QString &f : folders)
        if (!QFileInfo(f).isDir())
            return usageError(QStringLiteral("'%1' is not a folder").arg(f));

    // The tree lists the runs and numbers the compare as the "Compare" command does.
    const StartupModes modes;
    const ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model(modes, profile);
    RunTreeNavigation tree(model);
    std::vector<TViewNodeData *> runs;

    std::vector<std::unique_ptr<MemberHost>> hosts;
    std::vector<std::unique_ptr<GraphCanvas>> canvases;
    OffscreenCompareHost compareHost;
    compareHost.members = &canvases;
    CompareComposition composition(compareHost);
    for (const QString &f : folders) {
        const QString folder = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
        TreeNode *runNode = model.AddRunNode(folder + QStringLiteral("/Pump A.txt"));
        runs.push_back(runNode->record<TViewNodeData>());
        auto host = std::make_unique<MemberHost>();
        auto canvas = std::make_unique<GraphCanvas>(*host);
        GraphCanvas *c = canvas.get();
        host->drawn = [&composition, c] { composition.MemberDrawn(c); };
        c->SetPanelSize(size);
        c->SetShowDecorations(true);
        for (int ch = 0; ch < kChannelCount; ++ch) {
            c->ShowChannel(ch, profile.shown[std::size_t(ch)]);
            c->SetChannelColor(ch, profile.color[std::size_t(ch)]);
        }
        try {
            c->LoadRun(folder);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "runscope-cli: %s\n", e.what());
            return 1;
        }
        for (const QString &m : host->script.asked)
            std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
        hosts.push_back(std::move(host));
        canvases.push_back(std::move(canvas));
    }
    const TreeNode *compareNode = tree.CompareGraphs1Execute(runs);

    waitUntilDrawn(canvases);
    composition.SetPictureSize(size);
    composition.Open();
    waitUntilDrawn(canvases);
    composition.DrawResizeTimerTimer(); // sizes the members (already this size) and composes
    for (const auto &h : hosts)
        for (const QString &e : h->errors)
            std::fprintf(stderr, "runscope-cli: %s\n", e.toLocal8Bit().constData());

    if (!out.isEmpty() && !composition.picture().save(out, "PNG", 80)) {
        std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", out.toLocal8Bit().constData());
        return 1;
    }
    JsonWriter json(stdout);
    json.beginObject();
    json.key("caption");
    json.value(compareNode->text);
    json.key("members");
    json.beginArray();
    for (const auto &c : canvases) {
        json.beginArray();
        for (int ch = 0; ch < kChannelCount; ++ch)
            json.value(static_cast<long long>(c->ChannelColor(ch)));
        json.endArray();
    }
    json.endArray();
    json.endObject();
    json.newline();
    json.flush();
    for (auto &c : canvases)
        c->Close();
    return 0;
}

} // namespace runscope::cli
