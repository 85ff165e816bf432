/*
 * Reads a run's error-log entries once into RunEvents, pairing each entry with a marker coloured
 * by SeverityColor, and answers per-time questions from them. JobAt finds the job for a time.
 * EventLinesAt builds the tool tip lines from that job and the nearest entry. PageTargetsAt
 * returns the same job and the nearest entry as targets.
 */
#include "runevents.h"

#include "graph/render/timeformat.h"

namespace runscope {

std::uint32_t SeverityColor(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::Fatal:
        return 0x000080; // dark red (0x00BBGGRR)
    case ErrorSeverity::Error:
        return 0x0000FF; // red
    case ErrorSeverity::Warning:
        return 0x0090FF; // orange
    case ErrorSeverity::Unknown:
        break;
    }
    // Unknown, and any value outside the listed cases, falls through to magenta.
    return 0xC000C0; // magenta
}

RunEvents ReadRunEvents(const RunData &run)
{
    RunEvents events;
    // Without a run folder, both lists stay empty.
    if (run.runFolder.isEmpty())
        return events;
    events.entries = readErrorEntries(run.runFolder, RunClockBase{run.timeBase, run.startDate});
    events.markers.reserve(events.entries.size());
    // Markers keep the entries' order and count, so marker i belongs to entry i.
    for (const ErrorEntry &e : events.entries)
        events.markers.push_back({e.seconds, SeverityColor(e.severity)});
    return events;
}

int JobAt(const ActivityList &activities, std::int64_t seconds)
{
    int running = -1, before = -1;
    // Example: A runs 0–50 and B runs 40–100. At 60 both have started and only B is still on, so
    // the result is B. At 120 nothing is on, so the fallback `before` gives B, the latest start.
    // On equal starts, `>=` keeps the later index.
    for (std::size_t i = 0; i < activities.size(); ++i) {
        const TaskData &task = activities[i];
        if (task.start > seconds)
            continue;
        if (before < 0 || task.start >= activities[std::size_t(before)].start)
            before = int(i);
        // A negative end means the job never ended, so it counts as running.
        const bool stillOn = task.end < 0 || seconds <= task.end;
        if (stillOn && (running < 0 || task.start >= activities[std::size_t(running)].start))
            running = int(i);
    }
    return running >= 0 ? running : before;
}

PageTargets PageTargetsAt(const RunData &run, const RunEvents &events, std::int64_t seconds)
{
    return {JobAt(run.activities(), seconds), nearestEntry(events.entries, seconds)};
}

QStringList EventLinesAt(const RunData &run, const RunEvents &events, std::int64_t seconds)
{
    QStringList lines;
    const int job = JobAt(run.activities(), seconds);
    if (job >= 0) {
        const TaskData &task = run.activities()[std::size_t(job)];
        const bool running = task.end < 0 || seconds <= task.end;
        lines << (running ? QStringLiteral("Job: ") : QStringLiteral("Last job: ")) + task.name;
    }
    // The tool tip only names entries within the run's seconds, while PageTargetsAt searches every
    // entry.
    std::vector<ErrorEntry> inRun = entriesBetween(events.entries, 0, run.totalSeconds);
    if (const ErrorEntry *e = nearestEntry(inRun, seconds))
        lines << QStringLiteral("Nearest error: ") + FormatSeconds(e->seconds) + QLatin1Char(' ') + e->fileName +
                     QLatin1Char(':') + QString::number(e->lineNumber) + QLatin1Char(' ') + e->text.left(80);
    return lines;
}

} // namespace runscope
