#pragma once
// The error-log entries of a graph window's run, read once when the run is ready, as
// markers for the activity layer and as the job and entry the value tracker names.
// Unchanged after reading: the activity thread reads the markers without locks.

#include "graph/render/eventmarkerpass.h"
#include "logdata/rundata.h"
#include "views/errorentries.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace runscope {

struct RunEvents {
    std::vector<ErrorEntry> entries; // in time order
    std::vector<TimeMarker> markers; // one per entry, coloured by severity
};

// The colour of a marker: fatal dark red, error red, warning orange, a problem line that
// names no level magenta.
std::uint32_t SeverityColor(ErrorSeverity severity);

RunEvents ReadRunEvents(const RunData &run);

// The tool tip's lines for a time: the jobs running then and the entry nearest to it
// ("Job: Gradient", "Nearest error: 0:12:10 error.log:3 Pump B: pressure ...").
QStringList EventLinesAt(const RunData &run, const RunEvents &events, std::int64_t seconds);

// The job under a time: the latest-starting job running then, else the last one started
// before it; -1 when none started by then.
int JobAt(const ActivityList &activities, std::int64_t seconds);

// Where "Open Command Log Here" and "Open Error Log Here" go for a time: the job under it
// (-1: none) and the error entry nearest to it (nullptr: none; points into `events`).
struct PageTargets {
    int job = -1;
    const ErrorEntry *entry = nullptr;
};
PageTargets PageTargetsAt(const RunData &run, const RunEvents &events, std::int64_t seconds);

} // namespace runscope
