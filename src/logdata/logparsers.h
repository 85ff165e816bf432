#pragma once
// The log parsers: a file's bytes in, its columns and diagnostics out. They touch no file,
// no RunData and no hooks; RunLoader reads the bytes, maps the columns to channels, applies
// the result and shows the prompt. Any thread; no shared state.

#include "rundata.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace runscope {

// Why a file's reading stopped before its end. A file ends at its first error, so it gives
// the load error prompt at most once.
struct LoadError {
    QString message;      // what the prompt shows between its fixed first and last lines
    std::size_t line = 0; // 1-based number of the line reading stopped on
};

// What every parser hands back beside its columns.
struct ParseOutcome {
    // The time base the file set from its first stamped line; nothing when it set none.
    std::optional<std::int32_t> timeBase;
    // The date written on the line that set the time base, when the file writes dates.
    std::optional<QDate> date;
    std::optional<LoadError> error;
};

// --- the new file set: time, a tab, the value (one file per channel) ---
struct SeriesLog : ParseOutcome {
    SampleList samples;
};
SeriesLog ParseSeriesLog(std::string_view text);

// --- the legacy pump logs ---
enum class PumpForm {
    FourValue,  // desired flow, pressure, flow sensor, forward flow (pumps A and B)
    TwoValue,   // desired flow, pressure (the sample pump of an A2 instrument)
    SamplePump, // desired flow, pressure, optional forward flow ("Pump S.txt")
};
struct PumpLog : ParseOutcome {
    // The file's value columns in file order, as many as the form has; only the first two
    // when the file is empty or is no pump log (a "Voltage [V]" heading). All of one length.
    std::vector<SampleList> columns;
};
PumpLog ParsePumpLog(std::string_view text, PumpForm form);

// --- the command log: jobs become activities in lanes ---
struct CommandLogInput {
    // The run's time base so far; the first job line sets it while it is 0.
    std::int32_t timeBase = 0;
    // Expert mode adds each ended job's flow-sensor volumes to its info.
    bool expert = false;
    const SampleList *flowSensorA = nullptr;
    const SampleList *flowSensorB = nullptr;
};
struct CommandLog : ParseOutcome {
    // False when the file is empty or its first line shows no command log with jobs: the
    // activity list is then empty.
    bool hasJobs = false;
    ActivityList activities;
};
CommandLog ParseCommandLog(std::string_view text, const CommandLogInput &input);

// --- the lens temperature log: time, then three temperatures ---
struct TemperatureLog : ParseOutcome {
    std::array<SampleList, 3> columns;
};
TemperatureLog ParseTemperatureLog(std::string_view text);

// --- the autosampler log: heading lines naming the quantity, then time and value ---
struct AutosamplerLog : ParseOutcome {
    // The channel caption each recognised heading line gives, in order (the last one wins).
    QStringList captions;
    SampleList samples;
};
AutosamplerLog ParseAutosamplerLog(std::string_view text);

// --- the sampling check of a legacy pump log (one line per second) ---
struct SampleGaps {
    // Percentage of seconds without a line, truncated; 0 when nothing was examined.
    int missingPercent = 0;
    // The statistics line for the trace, without the file name; nothing when the file is too
    // short or no pump log.
    std::optional<QString> statistics;
    // The trace line as the loader writes it: the statistics around the file's path.
    QString traceLine(const QString &path) const;
};
SampleGaps CheckSampleGaps(std::string_view text);

} // namespace runscope
