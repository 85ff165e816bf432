/*
 * Checks FindSample, which returns the index of the sample at a queried second or of a neighbour,
 * and AreaBetween, which sums a per-minute flow over a span of seconds, on lists ordered by
 * seconds.
 */
#include "logdata/samplesearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace runscope;

// Samples are value, seconds and milliseconds; here all share one value and have zero
// milliseconds.
static SampleList seriesAt(std::initializer_list<int> seconds, double value = 1.0)
{
    SampleList list;
    for (int s : seconds)
        list.push_back({value, s, 0});
    return list;
}

TEST(FindSample, ExactNeighbourOrEnd)
{
    const SampleList s = seriesAt({0, 1, 2, 5, 6, 9, 10, 11, 30});
    EXPECT_EQ(FindSample(s, 5), 3);
    EXPECT_EQ(FindSample(s, 30), 8);
    EXPECT_EQ(FindSample(s, 0), 0);
    EXPECT_EQ(FindSample(s, -4), 0); // before the series: the first
    EXPECT_EQ(FindSample(s, 99), 8); // after it: the last
    // Second 20 lies between sample 7 (second 11) and sample 8 (second 30), so either index
    // passes.
    const auto between = FindSample(s, 20);
    EXPECT_TRUE(between == 7 || between == 8);
    EXPECT_EQ(FindSample(SampleList{}, 3), -1);
}

TEST(FindSample, AgreesWithAScanOnGappySeries)
{
    // A fixed seed gives the same lists each run; seconds rise by 1 to 3, and queries reach two
    // seconds past each end.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        SampleList s;
        int t = static_cast<int>(rng() % 5);
        const int n = 1 + static_cast<int>(rng() % 300);
        for (int k = 0; k < n; ++k) {
            s.push_back({0.0, t, 0});
            t += 1 + static_cast<int>(rng() % 3);
        }
        for (int q = -2; q < t + 2; ++q) {
            const auto i = FindSample(s, q);
            ASSERT_GE(i, 0);
            bool exists = false;
            for (const auto &x : s)
                exists |= x.seconds == q;
            const int found = s[static_cast<std::size_t>(i)].seconds;
            if (exists) {
                ASSERT_EQ(found, q);
            } else if (q < s.front().seconds) {
                ASSERT_EQ(i, 0);
            } else if (q > s.back().seconds) {
                ASSERT_EQ(i, static_cast<std::ptrdiff_t>(s.size()) - 1);
            } else {
                // One of the two samples around q.
                const bool before = found < q && s[static_cast<std::size_t>(i) + 1].seconds > q;
                const bool after = found > q && s[static_cast<std::size_t>(i) - 1].seconds < q;
                ASSERT_TRUE(before || after) << "q=" << q << " found=" << found;
            }
        }
    }
}

TEST(AreaBetween, EachSampleCountsOneSecondOfAPerMinuteFlow)
{
    SampleList s = {{600, 10, 0}, {600, 11, 0}, {900, 12, 0}};
    // From 10 to 12 the samples at 10 and 11 count, 600 + 600 = 1200 per minute over one second
    // each, or 20; the sample at 12 is not added.
    EXPECT_DOUBLE_EQ(AreaBetween(s, 10, 12), 1200.0 * (1.0 / 60.0));
    EXPECT_EQ(AreaBetween(s, 11, 11), 0.0); // a job of no length
    EXPECT_EQ(AreaBetween(s, 12, 10), 0.0);
    EXPECT_EQ(AreaBetween(SampleList{}, 0, 10), 0.0);
    s.setValue(1, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(AreaBetween(s, 10, 12), 0.0); // the sum meets a gap
    s.setValue(1, 600);
    s.setValue(2, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(AreaBetween(s, 10, 12), 0.0); // an end sample is missing
}
