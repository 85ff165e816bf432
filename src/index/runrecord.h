#pragma once
// What the run index keeps of one run: where it is, when it ran, how well it was logged,
// per-channel figures, jobs, flush-air procedures and error-log entries.

#include "sparkline.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

namespace runscope::index {

struct ChannelFigures {
    bool present = false; // the slot holds samples
    QString caption;
    std::int64_t samples = 0;
    // Over the non-NaN values; NaN when every value is missing.
    double min = 0, max = 0, mean = 0, first = 0, last = 0;
};

struct JobEntry {
    QString name;
    std::int32_t start = 0;
    std::int32_t end = -1;
};

struct RunRecord {
    // Where it is.
    QString source;      // the archive or folder as added
    QString run;         // the run folder inside the source; "" when the source is the run
    QString contentHash; // SHA-256 (hex) of the archive, or of a folder run's files
    std::int64_t contentSize = 0;
    // What it is.
    QString fileSet; // legacy | new | older
    QString start;   // "YYYY-MM-DDTHH:MM:SS" as logged; "THH:MM:SS" when no date is logged
    std::int32_t seconds = 0;
    std::int32_t missingPercent = -1;
    std::array<ChannelFigures, 16> channels;
    Sparkline pressure; // Pump A pressure over the run
    std::vector<JobEntry> jobList;
    int flushAir = 0;
    // Problem lines of the run's error logs.
    int errors = 0;
    QStringList errorTexts; // distinct, in order of first appearance
    QString firstErrorTime, lastErrorTime;
    QString method;        // from the method XML beside the run; "" when none
    QString configuration; // the instrument's serial from the configuration XML; "" when none
};

} // namespace runscope::index
