/*
 * Searches and sums a SampleList by index: FindSample locates a second by halving steps and then a
 * short walk, and AreaBetween bounds a SumSamples call with two such searches.
 */
#include "samplesearch.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace runscope {

std::ptrdiff_t FindSample(const SampleList &series, std::int32_t t, std::ptrdiff_t start)
{
    const auto count = static_cast<std::ptrdiff_t>(series.size());
    if (count == 0)
        return -1;
    std::ptrdiff_t i = start < 0 ? 0 : (start >= count ? count - 1 : start);
    std::ptrdiff_t j = 0;
    auto at = [&](std::ptrdiff_t k) { return series[static_cast<std::size_t>(k)].seconds; };

    // Halving: each step is half the previous distance, so this ends in about log2(count) steps.
    while (at(i) != t && i != j) {
        // Example: seconds equal to their index 0..8, t = 2, start 8: steps of 3, 2 and 1 visit 5,
        // 3 and 2, where the stamp matches. A step that leaves i in place (0, or clamped at an
        // end) makes i equal j and ends the loop.
        const std::ptrdiff_t step = std::abs(static_cast<std::ptrdiff_t>(std::trunc((j - i) * 0.5 + 0.5)));
        const std::ptrdiff_t next =
            t < at(i) ? std::max<std::ptrdiff_t>(0, i - step) : std::min<std::ptrdiff_t>(count - 1, i + step);
        j = i;
        i = next;
    }
    if (at(i) == t)
        return i;
    // Short walk to the neighbour of t.
    if (at(i) < t) {
        while (i + 1 < count && t >= at(i + 1)) {
            ++i;
            if (at(i) == t)
                break;
        }
    } else {
        while (i - 1 >= 0 && at(i - 1) >= t) {
            --i;
            if (at(i) == t)
                break;
        }
    }
    return i;
}

double SumSamples(const SampleList &series, std::ptrdiff_t from, std::ptrdiff_t to, bool &stoppedAtNaN)
{
    stoppedAtNaN = false;
    double sum = 0.0;
    // `from` is clamped to 0 and `to` to the size, so out-of-range bounds sum only the part
    // inside.
    for (std::ptrdiff_t k = std::max<std::ptrdiff_t>(from, 0); k < to && k < static_cast<std::ptrdiff_t>(series.size());
         ++k) {
        const double v = series[static_cast<std::size_t>(k)].value;
        if (std::isnan(v)) {
            stoppedAtNaN = true;
            break;
        }
        sum += v;
    }
    return sum;
}

double AreaBetween(const SampleList &series, std::int32_t t0, std::int32_t t1)
{
    if (series.empty() || t0 >= t1)
        return 0.0;
    const std::ptrdiff_t i0 = FindSample(series, t0);
    const std::ptrdiff_t i1 = FindSample(series, t1);
    // Either end may be a neighbour of t0 or t1 rather than an exact match.
    if (i0 < 0 || i1 < 0 || std::isnan(series[static_cast<std::size_t>(i0)].value) ||
        std::isnan(series[static_cast<std::size_t>(i1)].value))
        return 0.0;
    bool stopped = false;
    const double sum = SumSamples(series, i0, i1, stopped);
    // Per-minute values, one second per sample, hence the division by 60: 120 samples of 1.5 sum
    // to 180, giving 3.
    return stopped ? 0.0 : sum * (1.0 / 60.0);
}

} // namespace runscope
