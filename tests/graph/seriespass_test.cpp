// The channel pass at pixel level on small images.
#include "graph/render/layer.h"
#include "graph/render/seriespass.h"
#include "missingvalue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace runscope;
using runscope::test::kNaN;

namespace {

// Pixels drawn with this colour read back as QColor(255, 0, 0), so in this parameter the low byte
// holds red.
constexpr std::uint32_t kRed = 0x0000FF;

// Holds the result of one pass, with pixel probes. A pixel counts as drawn when its alpha is above
// zero. Positions outside the image count as not drawn, so the row and column counts may run past
// an edge.
struct Picture {
    QImage image;
    PassOutcome outcome;
    SeriesPassCounts counts;
    bool on(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qAlpha(image.pixel(x, y)) > 0;
    }
    int countRow(int y, int x0, int x1) const
    {
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            n += on(x, y);
        return n;
    }
    int countColumn(int x, int y0, int y1) const
    {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            n += on(x, y);
        return n;
    }
};

// Draws the series once on a new w x h layer image, using red, token 1 and stats taken from the
// series. The cancelled argument presets the cancel flag, so the pass sees it set from the start.
Picture draw(const SampleList &series, int w, int h, ViewParams view, bool cancelled = false)
{
    Picture p;
    p.image = NewLayerImage(w, h, true);
    DrawingParameters params{kRed, h, w, view, 1};
    std::atomic<bool> cancel{cancelled};
    p.outcome = DrawSeriesPass(p.image, series, ComputeSeriesStats(series), params, cancel, &p.counts);
    return p;
}

// Turns (seconds, value) pairs into samples, in the order given, with 0 as the third field.
SampleList samples(std::initializer_list<std::pair<int, double>> pts)
{
    SampleList s;
    for (auto [t, v] : pts)
        s.push_back(SampleData{v, t, 0});
    return s;
}

} // namespace

TEST(SeriesPass, LineLeavingTheBandEndsOnTheLastDrawnRowAtTheCrossing)
{
    // H = 100: the band is rows 0..98. From row 50 down to row 150 and back up to row 50.
    const Picture p = draw(samples({{0, 50}, {100, -50}, {200, 50}}), 201, 100, ViewParams{0, 0, 1, 1});
    ASSERT_EQ(p.outcome, PassOutcome::Completed);
    EXPECT_TRUE(p.on(48, 98));  // exit: 0 + (98 - 50) / 1
    EXPECT_TRUE(p.on(152, 98)); // re-entry: 100 + (98 - 150) / -1
    // Only the two crossing points lie on row 98; the part of the line below the band is not
    // traced along its edge.
    EXPECT_EQ(p.countRow(98, 0, 200), 2);
    EXPECT_EQ(p.countRow(99, 0, 200), 0); // the two bottom rows are never drawn
    EXPECT_TRUE(p.on(0, 50));
    EXPECT_TRUE(p.on(200, 50));
    EXPECT_EQ(p.image.pixelColor(48, 98), QColor(255, 0, 0));
}

TEST(SeriesPass, LineLeavingAboveEndsOnRowZero)
{
    const Picture p = draw(samples({{0, 50}, {100, 150}}), 101, 100, ViewParams{0, 0, 1, 1});
    ASSERT_EQ(p.outcome, PassOutcome::Completed);
    EXPECT_TRUE(p.on(50, 0)); // 0 + (0 - 50) / -1
    EXPECT_EQ(p.countRow(0, 0, 100), 1);
}

TEST(SeriesPass, QuickRejectLeavesNothingDrawn)
{
    // All values map above row 0, or all below row H - 2.
    EXPECT_EQ(draw(samples({{0, 500}, {10, 600}}), 50, 100, ViewParams{0, 0, 1, 1}).outcome, PassOutcome::Nothing);
    // With yOffset 0 and yScale 1, row 98 shows the value 2. So 1 and 1.5 fall below the band,
    // while 2 sits just inside it.
    EXPECT_EQ(draw(samples({{0, 1}, {10, 1.5}}), 50, 100, ViewParams{0, 0, 1, 1}).outcome, PassOutcome::Nothing);
    // A lone NaN and an empty list have nothing to draw either.
    EXPECT_EQ(draw(samples({{0, kNaN}}), 50, 100, ViewParams{0, 0, 1, 1}).outcome, PassOutcome::Nothing);
    EXPECT_EQ(draw(SampleList{}, 50, 100, ViewParams{0, 0, 1, 1}).outcome, PassOutcome::Nothing);
    // Just inside the band: drawn.
    EXPECT_EQ(draw(samples({{0, 2}, {10, 2}}), 50, 100, ViewParams{0, 0, 1, 1}).outcome, PassOutcome::Completed);
}

TEST(SeriesPass, GapIsBridgedDottedAndLevel)
{
    // 5 before 100 s, NaN from 100 s to 199 s, 7 from 200 s; yScale 0.1: rows 50 and 30.
    SampleList s;
    for (int t = 0; t < 300; ++t)
        s.push_back(SampleData{t < 100 ? 5.0 : t < 200 ? kNaN : 7.0, t, 0});
    const Picture p = draw(s, 300, 100, ViewParams{0, 0, 1, 0.1});
    ASSERT_EQ(p.outcome, PassOutcome::Completed);
    // Row 50 shows 5, since (100 - 50) * 0.1 = 5; row 30 shows 7 in the same way.
    EXPECT_EQ(p.countRow(50, 0, 99), 100);       // solid up to 99 s
    // The span 101..198 is 98 pixels wide; a dotted bridge lights some but not all of them, hence
    // the bounds of 20 and 80.
    const int dotted = p.countRow(50, 101, 198); // dotted and level at the row of 5
    EXPECT_GT(dotted, 20);
    EXPECT_LT(dotted, 80);
    // Rows 32..48 lie strictly between the two levels, 17 pixels, and a dotted step lights only
    // part of them.
    const int vertical = p.countColumn(200, 32, 48); // dotted step down... up to 7
    EXPECT_GT(vertical, 3);
    EXPECT_LT(vertical, 17);
    // Columns 201..299 are 99 pixels, all lit by the samples at 7.
    EXPECT_EQ(p.countRow(30, 201, 299), 99); // solid again
    for (int y = 0; y < 100; ++y) {
        if (y == 30 || y == 50)
            continue;
        EXPECT_EQ(p.countRow(y, 101, 199), 0) << "no slanted bridge, row " << y;
    }
}

TEST(SeriesPass, ThinningDrawsOnePointPerPixelChange)
{
    SampleList s;
    for (int t = 0; t < 3600; ++t)
        s.push_back(SampleData{50, t, 0});
    // 3600 one-second samples at 10 seconds a pixel cover 360 columns. Thinning keeps about one
    // point per column: 360, or 361 counting the last sample.
    const Picture coarse = draw(s, 360, 100, ViewParams{0, 0, 10, 1});
    EXPECT_LE(coarse.counts.points, 361u);
    EXPECT_GE(coarse.counts.points, 360u);
    SampleList few(s.begin(), s.begin() + 360);
    // At 0.1 seconds a pixel the 360 samples sit 10 pixels apart, and none is dropped. The lines
    // between them fill row 50 from 0 to 3590, which is 3591 pixels.
    const Picture fine = draw(few, 3600, 100, ViewParams{0, 0, 0.1, 1});
    EXPECT_EQ(fine.counts.points, 360u); // every sample a point, 10 pixels apart
    EXPECT_EQ(fine.countRow(50, 0, 3590), 3591);
}

TEST(SeriesPass, StartsNearTheViewWithTheHalvingSearch)
{
    SampleList s;
    for (int t = 0; t < 3600; ++t)
        s.push_back(SampleData{50, t, 0});
    // counts.firstSample records the index where the pass starts: 998 for a view starting at 1000
    // seconds, and 0 for one starting at 12.
    EXPECT_EQ(draw(s, 100, 100, ViewParams{1000, 0, 1, 1}).counts.firstSample, 998u);
    EXPECT_EQ(draw(s, 100, 100, ViewParams{12, 0, 1, 1}).counts.firstSample, 0u);
    // Past the end: the search lands on the last sample and nothing lies in view.
    const Picture beyond = draw(s, 100, 100, ViewParams{5000, 0, 1, 1});
    EXPECT_EQ(beyond.counts.firstSample, 3599u);
    EXPECT_EQ(beyond.countRow(50, 0, 99), 0);
}

TEST(SeriesPass, CancelledPassStopsAtOnce)
{
    SampleList s = samples({{0, 50}, {10, 50}});
    EXPECT_EQ(draw(s, 100, 100, ViewParams{0, 0, 1, 1}, true).outcome, PassOutcome::Cancelled);
}

TEST(SeriesPass, ZeroScalesCountAsOne)
{
    // A scale of 0 acts as 1 on both axes, so samples at 0 and 40 s join into 41 pixels on row 50.
    const Picture p = draw(samples({{0, 50}, {40, 50}}), 100, 100, ViewParams{0, 0, 0, 0});
    EXPECT_EQ(p.outcome, PassOutcome::Completed);
    EXPECT_EQ(p.countRow(50, 0, 40), 41);
}

TEST(SeriesPass, ClearingOnlyThePreviousContentGivesTheSamePicture)
{
    SampleList s;
    for (int t = 0; t < 400; ++t)
        s.push_back(SampleData{50.0 + (t % 37), t, 0});
    const SeriesStats stats = ComputeSeriesStats(s);
    std::atomic<bool> cancel{false};
    // The first pass draws into this image and records what it touched. The second pass reuses the
    // image, clearing only that recorded area, and must match a pass drawn on a new image.
    QImage reused = NewLayerImage(200, 120, true);
    SeriesPassCounts first;
    DrawSeriesPass(reused, s, stats, DrawingParameters{kRed, 120, 200, ViewParams{0, 0, 1, 1}, 1}, cancel, &first);
    const DrawingParameters second{kRed, 120, 200, ViewParams{150, 20, 3, 0.5}, 2};
    // The seventh argument hands over the region the previous pass touched.
    DrawSeriesPass(reused, s, stats, second, cancel, nullptr, &first.touched);
    QImage fresh = NewLayerImage(200, 120, true);
    DrawSeriesPass(fresh, s, stats, second, cancel);
    // QImage equality compares the format and every pixel.
    EXPECT_EQ(reused, fresh);
}
