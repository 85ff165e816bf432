// Loads one run folder through RunLoader::LoadRun, as the graph window does, and reports
// time, throughput and memory as "key value" lines (read by load_bench.py).
// Memory is measured on the first load of a fresh process: run one process per folder.

#include "logdata/loadhooks.h"
#include "logdata/rundata.h"
#include "logdata/runloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <type_traits>
#include <vector>

using namespace runscope;

namespace {

// A field of /proc/self/status in kB (0 where it does not exist).
long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct Held {
    std::size_t samples = 0;
    std::size_t bytes = 0;
    std::size_t activities = 0;
};

// The bytes of the activity records and their texts (texts shared by jobs once).
std::size_t activityBytes(const ActivityList &activities)
{
    std::size_t bytes = activities.capacity() * sizeof(TaskData);
    std::set<const void *> texts;
    auto text = [&](const QString &t) {
        if (!t.isNull() && texts.insert(t.constData()).second)
            bytes += 16 + (std::size_t(t.capacity()) + 1) * sizeof(QChar);
    };
    for (const TaskData &task : activities) {
        text(task.name);
        for (const QString &info : task.info)
            text(info);
    }
    return bytes;
}

// What the loaded run holds: the loader's own figure for the samples where it has one; else
// (an older build measured for comparison) the capacity of the sample vectors.
template <class Run> std::size_t heldBytes(const Run &run)
{
    std::size_t bytes = activityBytes(run.activities());
    if constexpr (requires { run.sampleBytes(); }) {
        bytes += run.sampleBytes();
    } else {
        for (int c = 0; c < kChannelCount; ++c)
            if (c != chActivities)
                bytes +=
                    run.samples(c).capacity() * sizeof(typename std::decay_t<decltype(run.samples(c))>::value_type);
    }
    return bytes;
}

Held measure(const RunData &run)
{
    Held held;
    for (int c = 0; c < kChannelCount; ++c) {
        if (c == chActivities)
            continue;
        held.samples += run.samples(c).size();
    }
    held.bytes = heldBytes(run);
    held.activities = run.activities().size();
    return held;
}

double loadOnce(const QString &folder, RunData &run, RecordingLoadHooks &hooks)
{
    QElapsedTimer timer;
    timer.start();
    RunLoader(run, hooks).LoadRun(folder);
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The three pump logs alone, through the same readers LoadRun calls (the files pandas reads).
double loadPumpLogs(const QString &folder)
{
    RunData run;
    RecordingLoadHooks hooks;
    RunLoader loader(run, hooks);
    run.runFolder = folder;
    QElapsedTimer timer;
    timer.start();
    loader.ReadLog(PumpStep{folder + QStringLiteral("/Pump A.txt"), PumpForm::FourValue, kPumpAChannels});
    loader.ReadLog(PumpStep{folder + QStringLiteral("/Pump B.txt"), PumpForm::FourValue, kPumpBChannels});
    loader.ReadLog(PumpStep{folder + QStringLiteral("/Pump S.txt"), PumpForm::SamplePump, kSamplePumpChannels});
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: runscope-bench-load RUN_FOLDER [--repeat N]\n", stderr);
        return 2;
    }
    const QString folder = QDir(args.first()).absolutePath();
    int repeat = 5;
    if (args.size() >= 3 && args[1] == QLatin1String("--repeat"))
        repeat = std::max(1, args[2].toInt());

    qint64 logBytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files))
        logBytes += file.size();

    // First load in a fresh process: the memory figures.
    const long rssBefore = statusKb("VmRSS");
    const long anonBefore = statusKb("RssAnon");
    std::vector<double> times;
    Held held;
    long hwmAfter = 0, rssAfter = 0, anonAfter = 0;
    bool loaded = false;
    {
        RunData run;
        RecordingLoadHooks hooks;
        times.push_back(loadOnce(folder, run, hooks));
        hwmAfter = statusKb("VmHWM");
        rssAfter = statusKb("VmRSS");
        anonAfter = statusKb("RssAnon");
        held = measure(run);
        loaded = run.dataLoaded && hooks.script.warnings.isEmpty();
    }
    for (int i = 1; i < repeat; ++i) {
        RunData run;
        RecordingLoadHooks hooks;
        times.push_back(loadOnce(folder, run, hooks));
    }
    std::vector<double> pumpTimes;
    for (int i = 0; i < repeat; ++i)
        pumpTimes.push_back(loadPumpLogs(folder));
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    const double median = ::median(times);

    std::printf("folder %s\n", QFile::encodeName(folder).constData());
    std::printf("loaded_cleanly %d\n", loaded ? 1 : 0);
    std::printf("repeat %d\n", repeat);
    std::printf("median_s %.4f\n", median);
    std::printf("min_s %.4f\n", sorted.front());
    std::printf("pump_logs_median_s %.4f\n", ::median(pumpTimes));
    std::printf("log_bytes %lld\n", static_cast<long long>(logBytes));
    std::printf("mb_per_s %.1f\n", static_cast<double>(logBytes) / 1e6 / median);
    std::printf("samples %zu\n", held.samples);
    std::printf("activities %zu\n", held.activities);
    std::printf("peak_delta_kb %ld\n", hwmAfter - rssBefore);
    std::printf("held_delta_kb %ld\n", rssAfter - rssBefore);
    std::printf("held_anon_delta_kb %ld\n", anonAfter - anonBefore);
    std::printf("hwm_kb %ld\n", hwmAfter);
    std::printf("held_bytes %zu\n", held.bytes);
    std::printf("bytes_per_sample_held %.2f\n",
                held.samples ? static_cast<double>(held.bytes) / static_cast<double>(held.samples) : 0.0);
    std::printf("bytes_per_sample_rss %.2f\n",
                held.samples ? static_cast<double>(anonAfter - anonBefore) * 1024.0 / static_cast<double>(held.samples)
                             : 0.0);
    return 0;
}
