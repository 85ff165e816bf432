// The longest stall of the user-interface thread while an archive opens: the opening runs
// through DataSetOpener::OpenDataSet as "&Open" does, with a 10 ms timer on the same thread
// recording the largest gap between two of its ticks (the start and the end of the opening
// count as ticks). Built from this checkout and from an older one by stall_bench.sh, so the
// host below follows the frame of either: where the members unzip in the background the
// frame's event loop runs meanwhile; before, the opening let events run at each progress
// report.
// Usage: runscope-bench-stall ARCHIVE.zip [REPEATS]
//        runscope-bench-stall --idle SECONDS   (the same timer with nothing to do: the
//        machine's own floor, as other work on it delays every thread)
#include "app/mrulist.h"
#include "app/opendataset.h"
#include "app/profile.h"
#include "app/shellfolders.h"
#include "app/treenavigation.h"
#include "logdata/logfilenames.h"
#include "logdata/seams.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#if __has_include("base/ownercalls.h") || __has_include("app/ownercalls.h")
#define RUNSCOPE_BENCH_BACKGROUND 1
#endif

using namespace runscope;

namespace {

// Lets events run where the frame does.
class FrameLikeHost : public OpenHost {
public:
    void ProcessEvents() override
    {
        if (!background)
            QCoreApplication::processEvents();
    }
#ifdef RUNSCOPE_BENCH_BACKGROUND
    void BeginBackground(const QString &, std::function<void()>) override
    {
        background = true;
    }
    void EndBackground() override
    {
        background = false;
    }
#endif
    bool background = false;
};

// CPU time this thread has used, in ms: a stall with little of it was the machine's.
double threadCpuMs()
{
    rusage use{};
    getrusage(RUSAGE_THREAD, &use);
    return (static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3) +
           (static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--idle")) {
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        int longer = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            longer += now - last > 16'000'000 ? 1 : 0;
            last = now;
        });
        QTimer::singleShot(args[2].toInt() * 1000, &app, &QCoreApplication::quit);
        clock.start();
        timer.start();
        QCoreApplication::exec();
        std::printf("idle %s s: longest gap %7.1f ms, gaps above 16 ms: %d\n", qPrintable(args[2]),
                    static_cast<double>(longest) / 1e6, longer);
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: runscope-bench-stall ARCHIVE.zip [REPEATS]\n");
        return 2;
    }
    const QString zip = QFileInfo(args[1]).absoluteFilePath();
    const int repeats = std::max(1, args.size() > 2 ? args[2].toInt() : 3);
    { // warm the page cache
        QFile f(zip);
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        while (!f.read(1 << 20).isEmpty()) {
        }
    }
    const StartupModes modes;
    const ColorProfile profile = ColorProfile::Defaults();
    const QStringList known = KnownLogFiles(false);
    std::vector<double> openMs, stallMs, over16;
    qsizetype members = 0;
    for (int r = 0; r < repeats; ++r) {
        QTemporaryDir temp;
        RunTreeModel model(modes, profile);
        RunTreeNavigation tree(model);
        MruList mru;
        ScriptedPorts ports;
        FrameLikeHost host;
        DataSetOpener opener(OpenContext{tree, mru, known, false, temp.path(), ports, host});

        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        int longer = 0;
        const auto tick = [&] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            if (now - last > 16'000'000)
                ++longer;
            last = now;
        };
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, tick);
        const double cpuBefore = threadCpuMs();
        clock.start();
        timer.start();
        opener.OpenDataSet(zip, zip);
        tick();
        timer.stop();
        openMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        stallMs.push_back(static_cast<double>(longest) / 1e6);
        over16.push_back(longer);
        members = opener.extracted.size();
        if (!ports.messages.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(ports.messages.join(QLatin1Char('\n'))));
            return 1;
        }
        std::printf("  run %d: opening %8.1f ms, longest stall %7.1f ms, stalls above 16 ms: %d, "
                    "user-interface thread CPU %7.1f ms\n",
                    r + 1, openMs.back(), stallMs.back(), longer, threadCpuMs() - cpuBefore);
    }
#ifdef RUNSCOPE_BENCH_BACKGROUND
    const char *how = "in the background";
#else
    const char *how = "on the user-interface thread";
#endif
    std::printf("archive %s: %lld members written, unzipped %s\n", qPrintable(zip), static_cast<long long>(members),
                how);
    std::printf("opening          %8.1f ms (median of %d)\n", median(openMs), repeats);
    std::printf("longest stall    %8.1f ms (median; target under 16 ms)\n", median(stallMs));
    std::printf("stalls > 16 ms   %8.0f (median)\n", median(over16));
    return 0;
}
