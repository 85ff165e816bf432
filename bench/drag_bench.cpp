// runscope-bench-drag RUN [--size WxH] [--moves N]
// Loads RUN into the graph window's core with all fifteen sample channels and the
// activities shown, and measures what the pointer does through the window's pointer
// controller, each event redrawing at once as the window does:
// - a right-button drag at the fit view and at 1:1, there and back: N moves of (-8, +4)
//   pixels (left and down), then N moves of (+8, -4) (right and up);
// - wheel notches in and out about the middle of the panel at the fit view;
// and beside them the full redraw with recalculation of the fit view.
// Reports, for each, the time from the event to the last layer finished (median and
// worst), the redraws per second that gives, and the longest step on the user-interface
// thread (the event itself or one round of events). Prints one line of JSON.
#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/pointer/pointercontroller.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace runscope;

namespace {

struct Result {
    double medianMs = 0, worstMs = 0, maxUiStepMs = 0;
};

void settle(GraphCanvas &canvas)
{
    WaitUntilDrawn(canvas);
}

template <typename Step> Result timeSteps(GraphCanvas &canvas, int count, Step &&step)
{
    std::vector<double> totals;
    double maxUi = 0;
    QTimer safety; // wakes the loop now and then should an end ever come without an event
    safety.start(50);
    auto ui = [&](auto &&what) {
        QElapsedTimer t;
        t.start();
        what();
        maxUi = std::max(maxUi, t.nsecsElapsed() / 1e6);
    };
    for (int i = 0; i < count; ++i) {
        settle(canvas);
        QElapsedTimer total;
        total.start();
        ui([&] { step(i); });
        // As the window's event loop does: asleep until a drawing thread posts its end.
        while (!canvas.IsDrawingComplete())
            ui([] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); });
        totals.push_back(total.nsecsElapsed() / 1e6);
    }
    std::sort(totals.begin(), totals.end());
    return {totals[totals.size() / 2], totals.back(), maxUi};
}

// A drag there and back: `moves` moves left and down, as many right and up to the start.
Result drag(GraphCanvas &canvas, PointerController &pointer, int moves)
{
    const int x0 = canvas.PanelSize().width() * 3 / 4, y0 = canvas.PanelSize().height() / 4;
    pointer.PressEvent(PointerButton::Right, x0, y0, {}, 0);
    const Result r = timeSteps(canvas, 2 * moves, [&](int i) {
        const int k = i < moves ? i + 1 : 2 * moves - i - 1; // moves out, then back
        pointer.MoveEvent(x0 - 8 * k, y0 + 4 * k, {});
    });
    pointer.ReleaseEvent(PointerButton::Right, x0, y0, {});
    settle(canvas);
    return r;
}

void print(const char *name, const Result &r, bool last = false)
{
    std::printf("\"%s\": {\"medianMs\": %.2f, \"worstMs\": %.2f, \"redrawsPerSecond\": %.1f, \"maxUiStepMs\": %.2f}%s",
                name, r.medianMs, r.worstMs, r.medianMs > 0 ? 1000.0 / r.medianMs : 0.0, r.maxUiStepMs,
                last ? "" : ", ");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: runscope-bench-drag RUN [--size WxH] [--moves N]\n", stderr);
        return 2;
    }
    QSize size(1920, 1080);
    int moves = 40;
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--size")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (args[i] == QLatin1String("--moves")) {
            moves = std::max(1, args[i + 1].toInt());
        }
    }

    StandaloneGraphHost host;
    GraphCanvas canvas(host);
    PointerController pointer(canvas);
    canvas.SetPanelSize(size);
    canvas.SetShowDecorations(true);
    for (int c = 0; c < kChannelCount; ++c) {
        canvas.ShowChannel(c, true);
        canvas.SetChannelColor(c, 0x202020u * std::uint32_t(c % 7));
    }
    canvas.LoadRun(args[1]);
    if (!canvas.dataLoaded()) {
        std::fputs("run not loaded\n", stderr);
        return 1;
    }
    settle(canvas);

    canvas.ScaleToFitWindow();
    settle(canvas);
    const Result fitRedraw =
        timeSteps(canvas, 7, [&](int) { canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now()); });
    const Result fitDrag = drag(canvas, pointer, moves);
    canvas.ScaleToFitWindow();
    settle(canvas);
    // A wheel notch in and out about the middle, as a zoom while looking at the whole run.
    pointer.MoveEvent(size.width() / 2, size.height() / 2, {});
    settle(canvas);
    const Result fitWheel = timeSteps(canvas, 8, [&](int i) { pointer.WheelEvent(i % 2 ? -120 : 120, {}); });
    canvas.ScaleOneToOne();
    settle(canvas);
    const Result oneToOneDrag = drag(canvas, pointer, moves);

    std::printf("{\"run\": \"%s\", \"samples\": %zu, \"size\": \"%dx%d\", ", args[1].toLocal8Bit().constData(),
                canvas.run().sampleCount(), size.width(), size.height());
    print("fitRedraw", fitRedraw);
    print("fitDrag", fitDrag);
    print("fitWheel", fitWheel);
    print("oneToOneDrag", oneToOneDrag, true);
    std::printf("}\n");
    return 0;
}
