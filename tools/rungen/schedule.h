#pragma once
// The plan of a generated run: the method steps the pumps follow, second by second, and
// the command-log events that announce them (job starts and ends, parameters, side jobs).

#include "prng.h"
#include "runoptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace runscope::rungen {

enum class Phase { Idle, FlushAir, Equilibrate, LoadSample, Gradient, Wash };

struct MethodStep {
    std::string job;
    Phase phase = Phase::Idle;
    std::int64_t start = 0; // run seconds, end exclusive
    std::int64_t end = 0;
    double flow = 0;   // total flow of pumps A and B, nl/min
    double bStart = 0; // fraction of pump B at the start and end of the step
    double bEnd = 0;
    double sampleFlow = 0; // pump S, nl/min
};

// One command-log line: run second, millisecond part, text after the tab. Events of one
// second keep the order they were planned in; the writer gives them rising milliseconds.
struct LogEvent {
    std::int64_t second = 0;
    int millis = 0;
    std::string text;
};

struct Schedule {
    std::vector<MethodStep> steps; // sorted, not overlapping
    std::vector<LogEvent> events;  // in planning order; the writer sorts them by second
};

Schedule planRun(const RunOptions &opts, Prng &random);

// "12.34" with `decimals` digits (for event texts; not used per line).
std::string fixedText(double value, int decimals);

} // namespace runscope::rungen
