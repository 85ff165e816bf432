// runscope-cli render: a run's graph window opened as selecting its run does, drawn
// offscreen and saved as PNG.
#include "commands.h"
#include "renderoptions.h"
#include "runwindow.h"

#include "base/backgroundwork.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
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

    ScriptedPorts ports; // OK to the load error prompt, No to confirmations
    ports.confirmByDefault = false;
    OffscreenRunWindow window(o, ports);
    FontWarmup fonts;
    GraphCanvas *opened = nullptr;
    try {
        opened = window.Open(QFileInfo(o.folder).absoluteFilePath());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-cli: %s\n", e.what());
        return 1;
    }
    fonts.join();
    for (const QString &m : ports.asked)
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    if (!opened || !opened->dataLoaded())
        return 1;
    GraphCanvas &canvas = *opened;

    // The loaded window waits for its first redraw; a view chosen now is what it draws.
    ApplyFirstView(canvas, o);
    // One picture, no burst of requests to gather: the first redraw need not wait for the tick.
    canvas.CarryOutPendingRequest();
    if (!WaitUntilDrawn(canvas))
        return drawingTimedOut();
    window.PrintErrors();
    const QImage picture = canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    // The picture is all that is left to do: what drawing held goes before writing it.
    canvas.ReleaseDrawing();
    // Light compression without row filters: a graph compresses well anyway, and writing
    // stays quick.
    if (!WritePngFile(picture, o.out)) {
        std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", o.out.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace runscope::cli
