// runscope-cli render: a run drawn by the graph window's own code, saved as PNG.
#include "commands.h"
#include "renderoptions.h"

#include "app/profile.h"
#include "base/backgroundwork.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/output/pngfile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <thread>

namespace runscope::cli {

namespace {

// Returns an empty string on success, else the usage error.
QString parseOptions(const QStringList &args, RenderOptions &o)
{
    return parseRenderArgs(
        args, QStringLiteral("render"), o, [](const QString &, const auto &) { return std::optional<QString>(); },
        [&o] { return o.out.isEmpty() ? QStringLiteral("render needs --out FILE.png") : QString(); });
}

// Opening the font database takes tens of milliseconds, on the first text drawn. The run
// loads meanwhile on this thread; a worker draws a line of text so that the window's
// first title and axis labels find the fonts ready. Joined before the window draws.
class FontWarmup {
public:
    FontWarmup()
        : m_thread([](std::stop_token) {
              QImage scratch(160, 40, QImage::Format_ARGB32_Premultiplied);
              scratch.fill(Qt::transparent);
              QPainter painter(&scratch);
              painter.drawText(2, 30, QStringLiteral("0123456789:()<> -.,/"));
          })
    {
    }
    ~FontWarmup() { join(); }
    void join() { m_thread.join(); }

private:
    BackgroundWork m_thread;
};

} // namespace

int runRenderCommand(const QStringList &args)
{
    RenderOptions o;
    if (const QString error = parseOptions(args, o); !error.isEmpty())
        return usageError(error);

    const ColorProfile profile = ColorProfile::Defaults();
    StandaloneGraphHost host(o.expert);
    GraphCanvas canvas(host);
    canvas.SetPanelSize(o.size);
    canvas.SetShowDecorations(true);
    for (int c = 0; c < kChannelCount; ++c) {
        canvas.ShowChannel(c, o.channels.contains(c));
        canvas.SetChannelColor(c, profile.color[std::size_t(c)]);
    }
    FontWarmup fonts;
    try {
        canvas.LoadRun(QFileInfo(o.folder).absoluteFilePath());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-cli: %s\n", e.what());
        return 1;
    }
    fonts.join();
    for (const QString &m : host.script.asked)
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    if (!canvas.dataLoaded())
        return 1;

    // The loaded window waits for its first redraw; a view chosen now is what it draws.
    ApplyFirstView(canvas, o);
    // One picture, no burst of requests to gather: the first redraw need not wait for the tick.
    canvas.CarryOutPendingRequest();
    if (!WaitUntilDrawn(canvas))
        return drawingTimedOut();
    for (const QString &e : host.errors)
        std::fprintf(stderr, "runscope-cli: %s\n", e.toLocal8Bit().constData());
    const QImage picture = canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    // Light compression without row filters: a graph compresses well anyway, and writing
    // stays quick.
    if (!WritePngFile(picture, o.out)) {
        std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", o.out.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace runscope::cli
