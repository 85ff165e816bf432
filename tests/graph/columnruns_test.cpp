// Collapsing runs of points in one pixel column, and the touched-rows record that lets a
// pass clear only what the previous pass painted.
#include "graph/render/columnruns.h"
#include "graph/render/layer.h"
#include "graph/render/seriespass.h"
#include "graph/render/touchedrows.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <random>
#include <vector>

using namespace runscope;

namespace {

// CollapseColumnRuns compacts the points in place and returns how many remain; the resize keeps
// just that prefix.
std::vector<QPoint> collapsed(std::vector<QPoint> points)
{
    points.resize(CollapseColumnRuns(points.data(), points.size()));
    return points;
}

// A 1 px red polyline on a transparent layer, so the pixel sets of two point lists can be
// compared.
QImage drawPolyline(const std::vector<QPoint> &points, QSize size)
{
    QImage image = NewLayerImage(size.width(), size.height(), true);
    QPainter p(&image);
    p.setPen(QPen(QColor(255, 0, 0), 1));
    p.drawPolyline(points.data(), static_cast<int>(points.size()));
    return image;
}

// Any alpha above zero counts as painted.
bool lit(const QImage &image, int x, int y)
{
    return qAlpha(image.pixel(x, y)) > 0;
}

} // namespace

TEST(ColumnRuns, ShortRunsStayAsTheyAre)
{
    const std::vector<QPoint> points{{0, 5}, {1, 7}, {1, 2}, {1, 9}, {1, 3}, {1, 8}, {1, 4}, {2, 6}};
    EXPECT_EQ(collapsed(points), points); // six points in column 1: nothing to gain
}

TEST(ColumnRuns, LongRunKeepsEndsAndTurnsAtBothExtremes)
{
    struct Case {
        const char *name;
        std::vector<QPoint> in, out;
    };
    // In each case column 3's run keeps its first two and last two points and both extremes
    // between them, in the order they occur. In the first case 10, 12, 4, 11, 20, 9, 14, 13 become
    // 10, 12, 4, 20, 14, 13; the points in columns 0 and 5 pass through unchanged.
    const std::vector<Case> cases{
        {"extremes inside",
         {{0, 5}, {3, 10}, {3, 12}, {3, 4}, {3, 11}, {3, 20}, {3, 9}, {3, 14}, {3, 13}, {5, 5}},
         {{0, 5}, {3, 10}, {3, 12}, {3, 4}, {3, 20}, {3, 14}, {3, 13}, {5, 5}}},
        {"second point is the top: the bottom comes first",
         {{3, 2}, {3, 1}, {3, 5}, {3, 3}, {3, 9}, {3, 4}, {3, 6}, {3, 7}},
         {{3, 2}, {3, 1}, {3, 9}, {3, 1}, {3, 6}, {3, 7}}},
        {"repeats of the same point are dropped",
         {{3, 2}, {3, 9}, {3, 9}, {3, 5}, {3, 1}, {3, 5}, {3, 9}},
         {{3, 2}, {3, 9}, {3, 1}, {3, 9}, {3, 5}, {3, 9}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(collapsed(c.in), c.out) << c.name;
}

TEST(ColumnRuns, AtMostSixPointsPerColumnRun)
{
    // Fixed seeds keep every run repeatable. Here 50 columns of 40 random points may shrink to at
    // most 300, with the first and last points kept.
    std::mt19937 rng(7);
    std::vector<QPoint> points;
    for (int x = 0; x < 50; ++x)
        for (int k = 0; k < 40; ++k)
            points.emplace_back(x, int(rng() % 100));
    const std::vector<QPoint> out = collapsed(points);
    EXPECT_LE(out.size(), 50u * 6);
    EXPECT_EQ(out.front(), points.front());
    EXPECT_EQ(out.back(), points.back());
}

// The collapsed line paints every pixel the full line paints; where it paints more, the
// pixel is one of the points (a point the painter dropped on the full line).
TEST(ColumnRuns, CollapsedLinePaintsEveryPixelOfTheFullLine)
{
    std::mt19937 rng(11);
    const QSize size(120, 90);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<QPoint> points;
        int y = 45;
        // From 2 to 31 points per column, moved by a random walk of -4..4 rows and clamped to the
        // image; repeats of the previous point are skipped.
        const int perColumn = 2 + trial % 30;
        for (int x = 0; x < size.width(); ++x)
            for (int k = 0; k < perColumn; ++k) {
                y = std::clamp(y + int(rng() % 9) - 4, 0, size.height() - 1);
                if (points.empty() || points.back() != QPoint(x, y))
                    points.emplace_back(x, y);
            }
        const QImage full = drawPolyline(points, size);
        const QImage fewer = drawPolyline(collapsed(points), size);
        for (int py = 0; py < size.height(); ++py)
            for (int px = 0; px < size.width(); ++px) {
                if (lit(full, px, py)) {
                    ASSERT_TRUE(lit(fewer, px, py)) << "trial " << trial << " lost (" << px << "," << py << ")";
                } else if (lit(fewer, px, py)) {
                    ASSERT_NE(std::find(points.begin(), points.end(), QPoint(px, py)), points.end())
                        << "trial " << trial << " added (" << px << "," << py << ")";
                }
            }
    }
}

TEST(TouchedRows, ClearingWhatAPassTouchedLeavesTheLayerTransparent)
{
    std::mt19937 rng(3);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SampleList series;
    double value = 50;
    for (int t = 0; t < 20000; ++t) {
        value += (int(rng() % 21) - 10) * 0.5;
        // For the first 40 of every 997 samples the value is NaN, which puts gaps in the series.
        series.push_back(SampleData{t % 997 < 40 ? nan : value, t, 0});
    }
    const SeriesStats stats = ComputeSeriesStats(series);
    std::atomic<bool> cancel{false};
    // Views differ in offset, x scale and y scale, including a negative y offset and a y scale
    // below one.
    const std::vector<ViewParams> views{{0, 0, 1, 1}, {0, -100, 25, 1.5}, {3000, 20, 3.7, 0.2}, {0, 40, 60, 0.05}};
    for (const ViewParams &view : views) {
        // 410 px: the last band of columns is a narrow one.
        QImage image = NewLayerImage(410, 300, true);
        SeriesPassCounts counts;
        // The pass paints in colour 0x0000FF and records every row it painted in counts.touched.
        ASSERT_EQ(DrawSeriesPass(image, series, stats, DrawingParameters{0x0000FF, 300, 410, view, 1}, cancel, &counts),
                  PassOutcome::Completed);
        // Ensures the pass painted something, so the clearing check is not trivially met.
        ASSERT_NE(image, NewLayerImage(410, 300, true));
        counts.touched.clear(image);
        EXPECT_EQ(image, NewLayerImage(410, 300, true)) << "view x " << view.xOffset << " scale " << view.xScale;
    }
}

TEST(TouchedRows, SegmentsAndRectsCoverTheirPixelsOnly)
{
    TouchedRows touched;
    touched.addSegment(QPoint(5, 10), QPoint(40, 12));
    touched.addRect(QRect(100, 50, 3, 3));
    // Bounds start at (4, 9), one pixel left of and above the segment's start (5, 10), and end at
    // (102, 52), the rectangle's last pixel.
    EXPECT_EQ(touched.bounds(), QRect(QPoint(4, 9), QPoint(102, 52)));
    QImage image = NewLayerImage(120, 80, true);
    image.fill(Qt::red);
    touched.clear(image);
    EXPECT_EQ(qAlpha(image.pixel(20, 11)), 0);
    EXPECT_EQ(qAlpha(image.pixel(101, 51)), 0);
    EXPECT_GT(qAlpha(image.pixel(20, 40)), 0); // a band's rows, not the whole bounding box
    EXPECT_GT(qAlpha(image.pixel(60, 11)), 0); // bands between the two never touched
    // After reset nothing is recorded.
    touched.reset();
    EXPECT_TRUE(touched.isEmpty());
}

TEST(TouchedRows, APolylineTouchesWhatItsSegmentsTouch)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        std::vector<QPoint> points(2 + rng() % 40);
        int x = int(rng() % 200) - 20, y = int(rng() % 120) - 20; // some start off the image
        for (QPoint &p : points) {
            x += int(rng() % 9) - 3;
            y += int(rng() % 31) - 15;
            p = QPoint(x, y);
        }
        TouchedRows whole, bySegment;
        whole.addRect(QRect(7, 7, 2, 2)); // earlier marks stay
        bySegment.addRect(QRect(7, 7, 2, 2));
        // The polyline must record exactly what its segments record one by one, in both bounds and
        // cleared pixels.
        whole.addPolyline(points.data(), points.size());
        for (std::size_t i = 1; i < points.size(); ++i)
            bySegment.addSegment(points[i - 1], points[i]);
        ASSERT_EQ(whole.bounds(), bySegment.bounds()) << round;
        QImage a = NewLayerImage(230, 130, true), b = NewLayerImage(230, 130, true);
        a.fill(Qt::red);
        b.fill(Qt::red);
        whole.clear(a);
        bySegment.clear(b);
        ASSERT_EQ(a, b) << round;
    }
}
