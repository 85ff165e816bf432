// runscope-bench-render RUN [--size WxH] [--repeat N] [--only fit]
// Loads RUN into the graph window's core, shows all fifteen sample channels and the
// activities, and times full redraws at the fit view and at the default view: from
// RequestRedraw to every shown layer complete. Also reports the longest time the
// user-interface thread was held by one step (the request itself or one round of events):
// its wall time, and the time the thread itself ran in it (the wall time also counts the
// system running other threads meanwhile). RUNSCOPE_BENCH_STEPS=1 lists steps over 2 ms.
// Prints one line of JSON.
#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/render/activitypass.h"
#include "graph/render/layer.h"
#include "graph/render/seriespass.h"
#if __has_include(<seriessummary.h>)
#define RUNSCOPE_BENCH_SUMMARY 1 // code before the series summaries is measured too
#include "graph/render/seriessummary.h"
#endif

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

using namespace runscope;

namespace {

struct Timing {
    double medianMs = 0;
    double minMs = 0;
    double maxUiStepMs = 0;    // wall time, preemption by the system included
    double maxUiStepCpuMs = 0; // time the user-interface thread itself ran
};

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// `prepare`, when given, sets the view before each redraw (its argument counts from 0);
// `request` is the redraw asked for.
Timing timeRedraws(GraphCanvas &canvas, int repeat, const std::function<void(int)> &prepare = {},
                   RedrawRequest request = RedrawRequest::All().WithRecalc().Now())
{
    const bool verbose = qEnvironmentVariableIsSet("RUNSCOPE_BENCH_STEPS");
    // Wakes the loop now and then should an end ever come without an event.
    QTimer safety;
    safety.start(50);
    std::vector<double> totals;
    double maxStep = 0, maxStepCpu = 0;
    auto measure = [&](const char *what, auto &&step) {
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = threadCpuMs();
        step();
        const double ms = wall.nsecsElapsed() / 1e6, cpu = threadCpuMs() - cpu0;
        maxStep = std::max(maxStep, ms);
        maxStepCpu = std::max(maxStepCpu, cpu);
        if (verbose && ms > 2)
            std::fprintf(stderr, "%s %.2f ms (running %.2f ms)\n", what, ms, cpu);
    };
    for (int i = 0; i < repeat; ++i) {
        // Let the previous set settle completely.
        WaitUntilDrawn(canvas);
        if (prepare)
            prepare(i);
        QElapsedTimer total;
        total.start();
        measure("request", [&] { canvas.RequestRedraw(request); });
        // As the window's event loop does: asleep until a drawing thread posts its end; each
        // wake is measured as one step of the user-interface thread.
        while (!canvas.IsDrawingComplete())
            measure("events",
                    [] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents); });
        totals.push_back(total.nsecsElapsed() / 1e6);
    }
    std::sort(totals.begin(), totals.end());
    return Timing{totals[totals.size() / 2], totals.front(), maxStep, maxStepCpu};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: runscope-bench-render RUN [--size WxH] [--repeat N]\n", stderr);
        return 2;
    }
    QSize size(1920, 1080);
    int repeat = 7;
    bool onlyFit = false; // --only fit: the fit redraws alone (for instruction counts)
    bool passes = false;  // --only passes: the channel passes at the fit view, one thread
    for (int i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--only")) {
            onlyFit = args[i + 1] == QLatin1String("fit");
            passes = args[i + 1] == QLatin1String("passes");
        }
        if (args[i] == QLatin1String("--size")) {
            const QStringList wh = args[i + 1].split(QLatin1Char('x'));
            size = QSize(wh.value(0).toInt(), wh.value(1).toInt());
        } else if (args[i] == QLatin1String("--repeat")) {
            repeat = std::max(1, args[i + 1].toInt());
        }
    }

    StandaloneGraphHost host;
    GraphCanvas canvas(host);
    canvas.SetPanelSize(size);
    canvas.SetShowDecorations(true);
    for (int c = 0; c < kChannelCount; ++c) {
        canvas.ShowChannel(c, true);
        canvas.SetChannelColor(c, 0x202020u * std::uint32_t(c % 7));
    }
    QElapsedTimer load;
    load.start();
    canvas.LoadRun(args[1]);
    const double loadMs = load.nsecsElapsed() / 1e6;
    if (!canvas.dataLoaded()) {
        std::fputs("run not loaded\n", stderr);
        return 1;
    }
    std::size_t samples = canvas.run().sampleCount();
    int nonEmpty = 0;
    for (int c = 0; c < kChannelCount; ++c)
        nonEmpty += c != chActivities && !canvas.run().samples(c).empty();

    canvas.ScaleToFitWindow();
    if (passes) {
        // Every sample channel's pass at the fit view on this thread, from the summary and
        // sample by sample: the drawing work alone, without threads or decorations.
        const ViewParams view = canvas.requestedView();
        double summarized = 0, walked = 0, built = 0;
        for (int c = 0; c < kChannelCount; ++c) {
            const SampleList &series = canvas.run().samples(c);
            if (c == chActivities || series.empty())
                continue;
            QElapsedTimer t;
            t.start();
#ifdef RUNSCOPE_BENCH_SUMMARY
            const SeriesSummary summary(series);
            built += t.nsecsElapsed() / 1e6;
#endif
            const SeriesStats stats = ComputeSeriesStats(series);
            QImage image = NewLayerImage(size.width(), size.height(), true);
            std::atomic<bool> cancel{false};
            const DrawingParameters params{0x202020, size.height(), size.width(), view, 1};
            for (int k = 0; k < repeat; ++k) {
#ifdef RUNSCOPE_BENCH_SUMMARY
                t.restart();
                DrawSeriesPass(image, series, stats, params, cancel, nullptr, nullptr, nullptr, &summary,
                               SummaryUse::Everywhere);
                summarized += t.nsecsElapsed() / 1e6 / repeat;
#endif
                t.restart();
                DrawSeriesPass(image, series, stats, params, cancel);
                walked += t.nsecsElapsed() / 1e6 / repeat;
            }
        }
        double activity = 0;
        {
            QImage image = NewLayerImage(size.width(), size.height(), true);
            std::atomic<bool> cancel{false};
            const DrawingParameters params{0x202020, size.height(), size.width(), view, 1};
            QElapsedTimer t;
            for (int k = 0; k < repeat; ++k) {
                t.restart();
                DrawActivityPass(image, canvas.run().activities(), params, cancel);
                activity += t.nsecsElapsed() / 1e6 / repeat;
            }
        }
        std::printf("{\"summaryBuildMs\": %.2f, \"passesFromSummaryMs\": %.2f, \"passesSampleWalkMs\": %.2f, "
                    "\"activityPassMs\": %.2f}\n",
                    built, summarized, walked, activity);
        return 0;
    }
    const Timing fit = timeRedraws(canvas, repeat);
    if (onlyFit) {
        std::printf("{\"fitMedianMs\": %.2f}\n", fit.medianMs);
        return 0;
    }
    // The fit view shifted by four more pixels each step: a full redraw without
    // recalculation and without a vertical move (what the pointer does is measured by
    // runscope-bench-drag).
    const ViewParams fitView = canvas.requestedView();
    const Timing shift = timeRedraws(
        canvas, repeat,
        [&](int step) {
            ViewParams v = fitView;
            v.xOffset = fitView.xOffset + 4.0 * (step + 1) * fitView.xScale;
            canvas.SetRequestedView(v);
        },
        RedrawRequest::All().Now());
    canvas.SetRequestedView(fitView);
    // One repaint of the window: every visible layer painted in order (as TImagePanel does).
    QImage screen(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        QPainter painter(&screen);
        canvas.PaintLayers(painter);
        painter.end();
        paints.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(paints.begin(), paints.end());
    canvas.ScaleOneToOne();
    const Timing def = timeRedraws(canvas, repeat);
    std::printf(
        "{\"run\": \"%s\", \"samples\": %zu, \"channelsWithData\": %d, \"activities\": %zu, "
        "\"loadMs\": %.1f, \"shiftMedianMs\": %.2f, \"shiftMaxUiStepCpuMs\": %.2f, \"fitMedianMs\": %.2f, "
        "\"fitMinMs\": %.2f, \"fitMaxUiStepMs\": %.2f, "
        "\"fitMaxUiStepCpuMs\": %.2f, \"defaultMedianMs\": %.2f, \"defaultMinMs\": %.2f, \"defaultMaxUiStepMs\": %.2f, "
        "\"defaultMaxUiStepCpuMs\": %.2f, \"paintMs\": %.2f}\n",
        args[1].toLocal8Bit().constData(), samples, nonEmpty, canvas.run().activities().size(), loadMs, shift.medianMs,
        shift.maxUiStepCpuMs, fit.medianMs, fit.minMs, fit.maxUiStepMs, fit.maxUiStepCpuMs, def.medianMs, def.minMs,
        def.maxUiStepMs, def.maxUiStepCpuMs, paints[paints.size() / 2]);
    return 0;
}
