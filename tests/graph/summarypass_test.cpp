// The channel pass over a series summary draws the very pixels of the sample-by-sample
// walk: random series with NaN runs, flat stretches, spikes out of the band, repeated and
// backward times, drawn in random views by both walks.
#include "graph/render/layer.h"
#include "graph/render/seriespass.h"
#include "graph/render/seriessummary.h"
#include "missingvalue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using namespace runscope;
using runscope::test::kNaN;

namespace {

// Builds n samples of a noisy random walk. Samples are mostly one second apart, with runs of NaN,
// flat stretches, rare spikes, and times that repeat, jump ahead or go back. These are the cases
// where the summary could draw differently from the sample walk.
SampleList randomSeries(std::mt19937 &rng, std::size_t n)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SampleList s;
    s.reserve(n);
    double value = 100 * unit(rng);
    std::int32_t t = static_cast<std::int32_t>(20 * unit(rng));
    // The noise amplitude lies in 0..40; the product of two uniforms favours small values.
    const double noise = 40 * unit(rng) * unit(rng);
    std::size_t nanLeft = 0, flatLeft = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = unit(rng);
        // Per sample, 2 % repeat the previous time, 0.5 % step back by 0 to 4 seconds, 0.5 % jump
        // 30 seconds ahead, and the rest step one second.
        t += r < 0.02 ? 0 : r < 0.025 ? -static_cast<std::int32_t>(5 * unit(rng)) : r < 0.03 ? 30 : 1;
        // A NaN run may start only when none is going, with a chance of 0.004 per sample. It lasts
        // 1 to 60 samples, mostly short.
        if (nanLeft == 0 && unit(rng) < 0.004)
            nanLeft = 1 + static_cast<std::size_t>(60 * unit(rng) * unit(rng));
        // Flat runs of 0 to 399 samples repeat the current value; while both counters run, the NaN
        // run wins.
        if (flatLeft == 0 && unit(rng) < 0.01)
            flatLeft = static_cast<std::size_t>(400 * unit(rng));
        double v;
        if (nanLeft > 0) {
            --nanLeft;
            v = kNaN;
        } else if (flatLeft > 0) {
            --flatLeft;
            v = value;
        } else {
            value += noise * (unit(rng) - 0.5);
            // About 0.3 % of samples spike up to 1000 either way from the level, far outside most
            // bands.
            v = unit(rng) < 0.003 ? value + 2000 * (unit(rng) - 0.5) : value + noise * (unit(rng) - 0.5);
        }
        s.push_back(SampleData{v, t, 0});
    }
    return s;
}

} // namespace

TEST(SummaryPass, DrawsTheSamePixelsAsTheSampleWalk)
{
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int crowded = 0;
    // Both walks draw each random case with the same parameters. The second gets the summary with
    // SummaryUse::Everywhere, so any difference between the walks shows up as a failing round.
    for (int round = 0; round < 400; ++round) {
        // n runs from 10 to about 20000, skewed towards short series.
        const std::size_t n = 10 + static_cast<std::size_t>(20000 * unit(rng) * unit(rng));
        const SampleList series = randomSeries(rng, n);
        const SeriesStats stats = ComputeSeriesStats(series);
        const SeriesSummary summary(series);
        const int W = 20 + static_cast<int>(380 * unit(rng));
        const int H = 20 + static_cast<int>(280 * unit(rng));
        // The span is at least 1 second, so the spans used below stay positive.
        const double span = std::max(1, stats.lastSeconds);
        ViewParams view;
        // xScale is in seconds per pixel. 70 % of views fit the span to 0.2 to 1.4 times the
        // width; the rest use 0.3 to 3.3 seconds a pixel.
        view.xScale = unit(rng) < 0.7 ? span / W * (0.2 + 1.2 * unit(rng)) : 0.3 + 3 * unit(rng);
        // Half the views start at 0; the rest start anywhere in the span, down to 5 seconds before
        // its start.
        view.xOffset = unit(rng) < 0.5 ? 0.0 : span * unit(rng) - 5;
        view.yScale = (unit(rng) < 0.5 ? 0.02 : 0.5) + 2 * unit(rng);
        // The bottom of the view sits near the minimum, moved up or down by up to 30 % of the band
        // height. If stats.minimum is not below 1e300, 0 is used instead.
        view.yOffset = (stats.minimum < 1e300 ? stats.minimum : 0) - H * view.yScale * 0.3 * unit(rng) +
                       H * view.yScale * 0.3 * unit(rng);
        // A view counts as crowded when xScale * n / span exceeds 12 samples per column. More than
        // 100 such rounds are required, so the summary path is really taken.
        crowded += view.xScale * double(n) / span > 12;
        const DrawingParameters params{0x0000FF, H, W, view, 1};
        std::atomic<bool> cancel{false};

        QImage walked = NewLayerImage(W, H, true);
        SeriesPassCounts walkedCounts;
        const PassOutcome a = DrawSeriesPass(walked, series, stats, params, cancel, &walkedCounts);
        QImage summarized = NewLayerImage(W, H, true);
        SeriesPassCounts summarizedCounts;
        const PassOutcome b = DrawSeriesPass(summarized, series, stats, params, cancel, &summarizedCounts, nullptr,
                                             nullptr, &summary, SummaryUse::Everywhere);
        // Outcome, pixels, polyline count and touched bounds must all match. The message gives the
        // round, sample count, view and size, so a failing case can be told apart.
        ASSERT_EQ(a, b) << "round " << round;
        ASSERT_EQ(walked, summarized) << "round " << round << ": " << n << " samples, view " << view.xOffset << " "
                                      << view.yOffset << " " << view.xScale << " " << view.yScale << ", " << W << " x "
                                      << H;
        ASSERT_EQ(walkedCounts.polylines, summarizedCounts.polylines) << "round " << round;
        ASSERT_EQ(walkedCounts.touched.bounds(), summarizedCounts.touched.bounds()) << "round " << round;
    }
    EXPECT_GT(crowded, 100); // most views put many samples into a column
}

TEST(SummaryPass, DrawsTheSamePixelsAsTheSampleWalkWhereTheViewClipsTheCurve)
{
    // The band shows a slice of the curve's range: the line leaves it at the top, at the
    // bottom or at both, many times per column where the noise straddles an edge.
    enum class Clip { Top, Bottom, Both };
    std::mt19937 rng(20261215);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Clip clip : {Clip::Top, Clip::Bottom, Clip::Both}) {
        for (int round = 0; round < 150; ++round) {
            const std::size_t n = 10 + static_cast<std::size_t>(20000 * unit(rng) * unit(rng));
            const SampleList series = randomSeries(rng, n);
            const SeriesStats stats = ComputeSeriesStats(series);
            // A series whose minimum is not below its maximum has no range to slice, so the round
            // is skipped.
            if (!(stats.minimum < stats.maximum))
                continue;
            const SeriesSummary summary(series);
            const int W = 20 + static_cast<int>(380 * unit(rng));
            const int H = 20 + static_cast<int>(280 * unit(rng));
            const double span = std::max(1, stats.lastSeconds);
            const double range = stats.maximum - stats.minimum;
            ViewParams view;
            view.xScale = unit(rng) < 0.8 ? span / W * (0.2 + 1.2 * unit(rng)) : 0.3 + 3 * unit(rng);
            view.xOffset = unit(rng) < 0.5 ? 0.0 : span * unit(rng) - 5;
            // The band spans 5 % to 80 % of the curve's range (spikes aside).
            view.yScale = range * (0.05 + 0.75 * unit(rng)) / H;
            // The edge lies 10 % to 90 % up the range, so the curve has values on both sides of
            // it.
            const double edge = stats.minimum + range * (0.1 + 0.8 * unit(rng));
            // Row 0 shows yOffset + H * yScale, row H - 2 shows yOffset + 2 * yScale.
            view.yOffset = clip == Clip::Top      ? edge - H * view.yScale
                           : clip == Clip::Bottom ? edge - 2 * view.yScale
                                                  : edge - H * view.yScale / 2;
            const DrawingParameters params{0x0000FF, H, W, view, 1};
            std::atomic<bool> cancel{false};

            QImage walked = NewLayerImage(W, H, true);
            SeriesPassCounts walkedCounts;
            const PassOutcome a = DrawSeriesPass(walked, series, stats, params, cancel, &walkedCounts);
            QImage summarized = NewLayerImage(W, H, true);
            SeriesPassCounts summarizedCounts;
            const PassOutcome b = DrawSeriesPass(summarized, series, stats, params, cancel, &summarizedCounts, nullptr,
                                                 nullptr, &summary, SummaryUse::Everywhere);
            // gtest evaluates the streamed message only when an assertion fails, so the text is
            // built only then.
            const auto where = [&] {
                return ::testing::Message()
                       << "clip " << int(clip) << " round " << round << ": " << n << " samples, view " << view.xOffset
                       << " " << view.yOffset << " " << view.xScale << " " << view.yScale << ", " << W << " x " << H;
            };
            ASSERT_EQ(a, b) << where();
            ASSERT_EQ(walked, summarized) << where();
            ASSERT_EQ(walkedCounts.polylines, summarizedCounts.polylines) << where();
            ASSERT_EQ(walkedCounts.touched.bounds(), summarizedCounts.touched.bounds()) << where();
        }
    }
}

TEST(SummaryPass, CrowdedColumnsCostAFewPointsEachAndSparseOnesTheSampleWalk)
{
    // A noisy week at one sample a second: 315 samples a column at 1920 pixels.
    SampleList s;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-20, 20);
    for (int t = 0; t < 7 * 86400; ++t)
        s.push_back(SampleData{150 + noise(rng), t, 0});
    const SeriesStats stats = ComputeSeriesStats(s);
    const SeriesSummary summary(s);
    std::atomic<bool> cancel{false};
    // Draws one 1920 x 400 pass, with or without the summary, and returns counts.points. The
    // eighth argument is the point buffer the pass fills.
    auto points = [&](ViewParams view, const SeriesSummary *with) {
        QImage image = NewLayerImage(1920, 400, true);
        SeriesPassCounts counts;
        std::vector<QPoint> held;
        DrawSeriesPass(image, s, stats, DrawingParameters{0x0000FF, 400, 1920, view, 1}, cancel, &counts, nullptr,
                       &held, with);
        // The buffer holds a few points per column, not one per sample.
        EXPECT_LT(held.size(), s.size() / 8);
        return counts.points;
    };
    // 604800 seconds over 1920 pixels is 315 seconds a pixel, so each column gets about 315
    // samples.
    const ViewParams fit{0, 0, 7 * 86400.0 / 1920, 1};
    // With the summary there are at most 7 points per column, 13447 in all; without it there are
    // more than 100 per column.
    EXPECT_LE(points(fit, &summary), 1921u * 7);
    EXPECT_GT(points(fit, nullptr), 1920u * 100);
    const ViewParams oneToOne{0, 0, 1, 1};
    // At one second a pixel no column is crowded, and the summary walk gives the same point count
    // as the sample walk.
    EXPECT_EQ(points(oneToOne, &summary), points(oneToOne, nullptr));
}

TEST(SummaryPass, LongSeriesDrawTheSamePixelsWithAFewPointsPerColumnHeld)
{
    // Long noisy series without gaps, many times longer than the stretches the sample walk
    // takes at a time, with columns crowded enough that stretches end inside them: the walk
    // collapses the finished columns between stretches and must still draw what the
    // summary walk draws. The point buffer kept by the caller holds a few points per column,
    // not one per sample.
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 6; ++round) {
        const std::size_t n = 100000 + static_cast<std::size_t>(150000 * unit(rng));
        SampleList series;
        series.reserve(n);
        double level = 100;
        std::int32_t t = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Times repeat 5 % of the time and otherwise rise by one, never going back, which the
            // timesOrdered check confirms.
            t += unit(rng) < 0.05 ? 0 : 1;
            // The level drifts by up to half a unit per sample, with up to 5 units of noise on
            // top.
            level += unit(rng) - 0.5;
            series.push_back(SampleData{level + 10 * (unit(rng) - 0.5), t, 0});
        }
        const SeriesStats stats = ComputeSeriesStats(series);
        ASSERT_TRUE(stats.timesOrdered);
        const SeriesSummary summary(series);
        const int W = 300 + static_cast<int>(900 * unit(rng));
        const int H = 200 + static_cast<int>(300 * unit(rng));
        const double range = stats.maximum - stats.minimum;
        ViewParams view;
        // Fits the whole span into 0.5 to 1.5 widths.
        view.xScale = std::max(1, stats.lastSeconds) / double(W) * (0.5 + unit(rng));
        // Even rounds show the whole range, odd ones clip the curve at the top.
        view.yScale = range / (H - 4) * (round % 2 ? 0.6 : 1.0);
        view.yOffset = stats.minimum - 2 * view.yScale;
        const DrawingParameters params{0x0000FF, H, W, view, 1};
        std::atomic<bool> cancel{false};

        std::vector<QPoint> walkedPoints, summarizedPoints;
        QImage walked = NewCoverageImage(W, H);
        SeriesPassCounts walkedCounts;
        DrawSeriesPass(walked, series, stats, params, cancel, &walkedCounts, nullptr, &walkedPoints);
        QImage summarized = NewCoverageImage(W, H);
        SeriesPassCounts summarizedCounts;
        DrawSeriesPass(summarized, series, stats, params, cancel, &summarizedCounts, nullptr, &summarizedPoints,
                       &summary, SummaryUse::Everywhere);
        ASSERT_EQ(walked, summarized) << "round " << round << ": " << n << " samples, " << W << " x " << H;
        ASSERT_EQ(walkedCounts.polylines, summarizedCounts.polylines) << "round " << round;
        // The walk went through more than n / 4 points, yet neither buffer held n / 2.
        EXPECT_GT(walkedCounts.points, n / 4) << "round " << round; // the walk went through many points
        EXPECT_LT(walkedPoints.size(), n / 2) << "round " << round;
        EXPECT_LT(summarizedPoints.size(), n / 2) << "round " << round;
    }
}

TEST(SeriesSummary, BlocksHoldTheirExtremesAndMarkNaNAndTimeGoingBack)
{
    SampleList s;
    // 37 is odd, so (i * 37) % 128 is a permutation of 0..127: each value appears once.
    for (int i = 0; i < 128; ++i)
        s.push_back(SampleData{double((i * 37) % 128), i, 0});
    // Sample 20 lies in samples 16..31, which is block 1 of the 16-sample level.
    s.setValue(20, kNaN); // block 1 of 16
    // Sample 41 now reads 30 s, after sample 40 at 40 s, so time goes back in block 2, samples
    // 32..47.
    s.setSeconds(41, 30); // block 2 goes back in time
    const SeriesSummary summary(s);
    // Each level's blocks hold twice the samples of the level below, starting at 16; 128 samples
    // give four levels.
    ASSERT_EQ(summary.levels(), 4); // 16, 32, 64, 128 samples
    EXPECT_EQ(summary.blocks(0), 8u);
    // A block holding a NaN or a step back is mixed at every level that covers it. Block 0 of
    // level 1 holds sample 20, and block 0 of level 3 is the whole series.
    EXPECT_TRUE(summary.block(0, 1).mixed());
    EXPECT_TRUE(summary.block(0, 2).mixed());
    EXPECT_TRUE(summary.block(1, 0).mixed());
    EXPECT_TRUE(summary.block(3, 0).mixed());
    const SeriesSummary::Block &b = summary.block(2, 1); // samples 64 .. 127
    // Samples 64..127 hold neither mark, so the block keeps its extremes and last time.
    ASSERT_FALSE(b.mixed());
    double low = 1e9, high = -1e9;
    for (int i = 64; i < 128; ++i) {
        low = std::min(low, s[std::size_t(i)].value);
        high = std::max(high, s[std::size_t(i)].value);
    }
    EXPECT_EQ(b.lowest, low);
    EXPECT_EQ(b.highest, high);
    EXPECT_EQ(b.lastSeconds, 127);
    // 15 samples do not fill one 16-sample block, so there are no levels.
    EXPECT_EQ(SeriesSummary(SampleList(15)).levels(), 0);
}
