#pragma once
// Where the grid lines and axis labels go. The value step is 100 * 2^k units on coarse
// scales and 2^k units on fine ones; the time step 60 * 2^k or 2^k seconds. Lines are
// 50 to 100 (value) or 50 to 60 (time) pixels apart on coarse scales.

#include "viewparams.h"

#include <vector>

namespace runscope {

inline constexpr double kCoarseScale = 0.166666667;
inline constexpr double kCoarseTimeLabelScale = 0.16666667;

// Pixel distance between value grid lines for a value scale s (units per pixel).
double ValueGridPixels(double s);
// Pixel distance between time grid lines for a time scale s (seconds per pixel).
// `coarseFrom` is the scale from which minute steps are used.
double TimeGridPixels(double s, double coarseFrom = kCoarseScale);

// Rows (as exact pixel positions, bottom first) where the value is a whole multiple of
// the value step, for a panel of height H: H + m, H + m - p, ... while above 0.
std::vector<double> GridRows(const ViewParams &view, int height);
// Columns where the time is a whole multiple of the time step, while left of `width`.
std::vector<double> GridColumns(const ViewParams &view, int width, double coarseFrom = kCoarseScale);

} // namespace runscope
