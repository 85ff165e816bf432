#pragma once
// The halving search for the sample of a channel at a given second, and the volume of a
// flow channel between two times. Pure functions over a series.

#include "rundata.h"

#include <cstdint>

namespace runscope {

// Index of a sample whose `seconds` equals t when the series has one; otherwise one of
// the two samples around t; the first sample for t before the series, the last after it.
// Starts at `start` (normally the last index). -1 for an empty series.
std::ptrdiff_t FindSample(const SampleList &series, std::int32_t t, std::ptrdiff_t start);
inline std::ptrdiff_t FindSample(const SampleList &series, std::int32_t t)
{
    return FindSample(series, t, static_cast<std::ptrdiff_t>(series.size()) - 1);
}

// Sum of the values from index `from` up to, not including, `to`, stopping at the first
// NaN. `stoppedAtNaN` tells whether it did.
double SumSamples(const SampleList &series, std::ptrdiff_t from, std::ptrdiff_t to, bool &stoppedAtNaN);

// The volume of a per-minute channel between t0 and t1: each sample counts one second.
// 0 when the series is empty, t0 >= t1, an end sample is NaN, or the sum meets a NaN.
double AreaBetween(const SampleList &series, std::int32_t t0, std::int32_t t1);

} // namespace runscope
