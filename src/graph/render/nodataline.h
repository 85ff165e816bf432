#pragma once
// The line an empty run shows on its grid instead of a blank picture: why it holds nothing.

#include <logdata/rundata.h>

#include <QString>

namespace runscope {

inline constexpr const char *kNoRunLog = "No data: this folder holds no run log.";
inline constexpr const char *kNoSamples = "No data: the run's logs hold no samples.";

// "" when the run holds any sample or activity; else kNoRunLog when its folder holds no
// log file the program reads, kNoSamples when it does. Looks into the folder: call once
// after loading, not while drawing.
QString NoDataLine(const RunData &run);

} // namespace runscope
