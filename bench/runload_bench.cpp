// Selecting a run, as the graph window takes it: the time from the start of the load to the
// first complete picture (all channels, 1920 x 1080), the load's own part of it, and the
// longest stall of the user-interface thread meanwhile, seen by a 10 ms timer on that
// thread (the start and the end count as ticks). Built from this checkout and from an
// older one by runload_bench.sh: where the window loads in the background its event loop
// runs during the load; before, the load held the thread.
// Usage: runscope-bench-runload RUN [REPEATS]
#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#if __has_include("logdata/backgroundload.h")
#define RUNSCOPE_BENCH_BACKGROUND 1
#endif

using namespace runscope;

namespace {

struct Times {
    double loadMs = 0, pictureMs = 0, stallMs = 0;
    std::size_t samples = 0;
};

Times selectRun(const QString &folder)
{
    StandaloneGraphHost host;
    GraphCanvas canvas(host);
    canvas.SetPanelSize(QSize(1920, 1080));
    canvas.SetShowDecorations(true);
    for (int c = 0; c < kChannelCount; ++c)
        canvas.ShowChannel(c, true);

    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    const auto tick = [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    };
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, tick);
    Times t;
    clock.start();
    timer.start();
#ifdef RUNSCOPE_BENCH_BACKGROUND
    canvas.StartLoading(folder);
    while (canvas.loading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
#else
    canvas.LoadRun(folder);
#endif
    tick();
    t.loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!canvas.dataLoaded() || !WaitUntilDrawn(canvas))
        return t;
    tick();
    timer.stop();
    t.pictureMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    t.stallMs = static_cast<double>(longest) / 1e6;
    t.samples = canvas.run().sampleCount();
    return t;
}

double medianOf(std::vector<Times> &all, double Times::*field)
{
    std::sort(all.begin(), all.end(), [field](const Times &a, const Times &b) { return a.*field < b.*field; });
    return all[all.size() / 2].*field;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fputs("usage: runscope-bench-runload RUN [REPEATS]\n", stderr);
        return 2;
    }
    const int repeats = std::max(1, args.size() > 2 ? args[2].toInt() : 3);
    selectRun(args[1]); // the page cache warmed
    std::vector<Times> all;
    for (int r = 0; r < repeats; ++r) {
        all.push_back(selectRun(args[1]));
        if (all.back().samples == 0) {
            std::fputs("run not loaded or not drawn\n", stderr);
            return 1;
        }
    }
    const std::size_t samples = all.front().samples;
    const double picture = medianOf(all, &Times::pictureMs);
    const double load = medianOf(all, &Times::loadMs);
    const double stall = medianOf(all, &Times::stallMs);
#ifdef RUNSCOPE_BENCH_BACKGROUND
    const char *how = "background";
#else
    const char *how = "user-interface thread";
#endif
    std::printf("{\"run\": \"%s\", \"samples\": %zu, \"loadedOn\": \"%s\", \"repeats\": %d, \"pictureMs\": %.1f, "
                "\"loadMs\": %.1f, \"longestStallMs\": %.1f}\n",
                args[1].toLocal8Bit().constData(), samples, how, repeats, picture, load, stall);
    return 0;
}
