#pragma once
// A run's Pump A pressure in a few dozen points, as the "Find Runs..." table draws it: the
// run's time span cut into equal parts, the lowest and highest value of each. Stored with
// the run as short text (per part two bytes in hex, scaled between the series' own lowest
// and highest value), so a table of thousands of runs draws without reading any log.

#include "logdata/rundata.h"

#include <QString>

#include <vector>

namespace runscope::index {

struct Sparkline {
    // Per part of the run; NaN where a part holds no value (a gap in the log).
    std::vector<double> low, high;
    bool empty() const { return low.empty(); }
};

inline constexpr int kSparklineParts = 32;

Sparkline sparklineOf(const SampleList &samples, int parts = kSparklineParts);

// "LOW HIGH HEX": the range and per part two bytes (low, high; 0-254 over the range, "ff"
// for no value). "" for an empty series.
QString encodeSparkline(const Sparkline &line);
// The stored text back; an empty series for "" or text that does not parse.
Sparkline decodeSparkline(const QString &text);

} // namespace runscope::index
