// The activity band at pixel level.
#include "graph/render/activitypass.h"
#include "graph/render/layer.h"

#include <gtest/gtest.h>

using namespace runscope;

namespace {

// Two distinct colours, so a pixel check can tell which activity painted a spot; is() compares
// them after ToQColor, so they are packed in the order ToQColor reads.
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0xFF0000;

// Builds one activity; an end of -1 is used below for an activity still running, and start and end
// are seconds, which the default view maps one to one onto columns.
TaskData task(const char *name, int start, int end, int lane, std::uint32_t color)
{
    TaskData t;
    t.name = QString::fromLatin1(name);
    t.start = start;
    t.end = end;
    t.lane = lane;
    t.color = color;
    return t;
}

// Draws onto a fresh transparent layer and checks that the pass completed; the cancel flag is
// never set, so nothing may stop it early. The default view starts at time 0 with one second per
// column, so an activity starting at 100 begins in column 100.
QImage draw(const ActivityList &list, int w, int h, ViewParams view = ViewParams{0, 0, 1, 1})
{
    QImage image = NewLayerImage(w, h, true);
    std::atomic<bool> cancel{false};
    DrawingParameters p{0, h, w, view, 1};
    EXPECT_EQ(DrawActivityPass(image, list, p, cancel), PassOutcome::Completed);
    return image;
}

// Exact colour match after converting the packed colour with ToQColor.
bool is(const QImage &img, int x, int y, std::uint32_t color)
{
    return img.pixelColor(x, y) == ToQColor(color);
}
// Alpha 0 means the transparent layer was left untouched at this pixel.
bool clear(const QImage &img, int x, int y)
{
    return qAlpha(img.pixel(x, y)) == 0;
}

} // namespace

TEST(ActivityPass, LaneBoxesAndMarkersAtHeight500)
{
    // At height 500 lane 0 is 18 rows tall (446..463) and lane 1 sits 24 rows higher (422..439).
    // Columns 190 and 390 lie inside the boxes, and column 150 is used for the empty rows around
    // them.
    const QImage img = draw({task("A", 100, 200, 0, kGreen), task("B", 300, 400, 1, kBlue)}, 600, 500);
    // Lane 0: rows 446..463 (18 rows from 6 above to 12 below base row 452).
    EXPECT_TRUE(clear(img, 150, 445));
    EXPECT_TRUE(is(img, 190, 446, kGreen));
    EXPECT_TRUE(is(img, 190, 463, kGreen));
    EXPECT_TRUE(clear(img, 150, 464));
    // Lane 1: rows 422..439.
    EXPECT_TRUE(clear(img, 350, 421));
    EXPECT_TRUE(is(img, 390, 422, kBlue));
    EXPECT_TRUE(is(img, 390, 439, kBlue));
    EXPECT_TRUE(clear(img, 350, 440));
    // The box ends before the end column; the dashed end marker stands on it from row 14.
    EXPECT_TRUE(is(img, 200, 14, kGreen));
    EXPECT_TRUE(clear(img, 200, 13));
    // Markers stand at the start column as well, from the same row 14 down.
    EXPECT_TRUE(is(img, 100, 14, kGreen)); // start marker
    EXPECT_TRUE(is(img, 400, 14, kBlue));
    // Dashed: the marker has gaps.
    int on = 0;
    // Rows 14..399 are 386 rows, all above lane 1's box at 422. More than 100 lit but fewer than
    // all 386 means the marker is drawn, but not solid.
    for (int y = 14; y < 400; ++y)
        on += is(img, 200, y, kGreen);
    EXPECT_GT(on, 100);
    EXPECT_LT(on, 386);
}

TEST(ActivityPass, ZeroLengthActivityIsOneSecondWide)
{
    // 1 s at 0.1 s per pixel spans 10 columns: (100 - 95) / 0.1 = 50 up to 60.
    const QImage zoomed = draw({task("A", 100, 100, 0, kGreen)}, 300, 500, ViewParams{95, 0, 0.1, 1});
    EXPECT_TRUE(is(zoomed, 55, 446, kGreen)); // (100 - 95) / 0.1 = 50 .. 60
    EXPECT_TRUE(is(zoomed, 59, 446, kGreen));
    // Column 60 is left unchecked, so the test does not depend on which side the box's right edge
    // falls.
    EXPECT_TRUE(clear(zoomed, 61, 446));
    EXPECT_TRUE(clear(zoomed, 49, 446));
    EXPECT_TRUE(clear(zoomed, 65, 446));
}

TEST(ActivityPass, RunningActivityReachesTheRightEdgeWithoutAMarker)
{
    // An end of -1 makes the box run to the last column, 199. Column 199 then has no green from
    // row 14 down to the box at 446, so no end marker was drawn.
    const QImage img = draw({task("Run", 50, -1, 0, kGreen)}, 200, 500);
    EXPECT_TRUE(is(img, 199, 446, kGreen)); // to the last column
    int marker = 0;
    for (int y = 14; y < 440; ++y)
        marker += is(img, 199, y, kGreen);
    EXPECT_EQ(marker, 0);
    EXPECT_TRUE(is(img, 50, 14, kGreen));
}

TEST(ActivityPass, ActivityFromBeforeTheViewStartsAtColumnZeroWithoutLeftMarker)
{
    // With the view starting at 100, the start at 10 lies left of it: the box is cut at column 0
    // and the start marker is not drawn there.
    const QImage img = draw({task("Old", 10, 150, 0, kGreen)}, 200, 500, ViewParams{100, 0, 1, 1});
    EXPECT_TRUE(is(img, 0, 446, kGreen));
    int marker = 0;
    for (int y = 14; y < 440; ++y)
        marker += is(img, 0, y, kGreen);
    EXPECT_EQ(marker, 0);
    EXPECT_TRUE(is(img, 50, 14, kGreen)); // end marker at (150 - 100)
}

TEST(ActivityPass, NeighbourEndingWhereTheNextBeginsIsSeparated)
{
    // A ends exactly where B begins in the same lane, so at the box row column 99 stays empty
    // between A's last column 98 and B's first column 100.
    const QImage img = draw({task("A", 0, 100, 0, kGreen), task("B", 100, 200, 0, kBlue)}, 300, 500);
    EXPECT_TRUE(clear(img, 99, 446)); // the separator column before B
    EXPECT_TRUE(is(img, 98, 446, kGreen));
    EXPECT_TRUE(is(img, 100, 446, kBlue));
}

TEST(ActivityPass, EmptyListDrawsNothing)
{
    QImage image = NewLayerImage(10, 10, true);
    std::atomic<bool> cancel{false};
    // An empty list reports Nothing rather than Completed.
    EXPECT_EQ(DrawActivityPass(image, {}, DrawingParameters{0, 10, 10, ViewParams{}, 1}, cancel), PassOutcome::Nothing);
}

// The next pass clears only what this one painted: that must be everything it painted.
TEST(ActivityPass, ClearingWhatThePassTouchedLeavesTheLayerTransparent)
{
    // The mix covers a label wider than its box, a zero-length activity, a long span, a running
    // one and one starting before time 0. The three views are one second per column, a zoom from
    // 130 at 0.25 s per column, and a zoom out to 3 s per column.
    ActivityList list{task("A long job name that runs past its box", 100, 200, 0, kGreen),
                      task("B", 200, 200, 1, kBlue), task("C", 150, 450, 2, kGreen), task("D", 420, -1, 0, kBlue),
                      task("E", -50, 120, 1, kGreen)};
    std::atomic<bool> cancel{false};
    for (const ViewParams &view : {ViewParams{0, 0, 1, 1}, ViewParams{130, 0, 0.25, 1}, ViewParams{0, 0, 3, 1}}) {
        QImage image = NewLayerImage(600, 500, true);
        TouchedRows touched;
        ASSERT_EQ(DrawActivityPass(image, list, DrawingParameters{0, 500, 600, view, 1}, cancel, &touched),
                  PassOutcome::Completed);
        // Ensures the pass painted something; otherwise the clearing check below would pass on an
        // empty layer.
        ASSERT_NE(image, NewLayerImage(600, 500, true));
        // Clearing only the recorded rows must restore a fresh layer, so every pixel the pass
        // painted, label text included, has to be recorded.
        touched.clear(image);
        EXPECT_EQ(image, NewLayerImage(600, 500, true)) << "view at " << view.xOffset << " scale " << view.xScale;
    }
}
