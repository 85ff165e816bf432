// The channel lines set pixel by pixel are the lines QPainter draws: random polylines of
// the kinds the passes hand over (zigzags inside one column, steps to the next column,
// jumps, flat runs, closed outlines, repeated points, ends on the image's right and bottom
// edges), drawn both ways and compared pixel for pixel; drawn as coverage, the line covers
// the painter's pixels.
#include "graph/render/linepixels.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace runscope;

namespace {

const QColor kColor(30, 144, 200);

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage byPainter(int w, int h, const std::vector<QPoint> &points)
{
    QImage image = blank(w, h);
    QPainter painter(&image);
    QPen pen(kColor);
    pen.setWidth(1);
    painter.setPen(pen);
    painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    return image;
}

QImage byPixels(int w, int h, const std::vector<QPoint> &points)
{
    QImage image = blank(w, h);
    EXPECT_TRUE(DrawAliasedPolyline(PixelTarget::Of(image), points.data(), points.size(), kColor.rgba()));
    return image;
}

// The same line as coverage: 8 bits a pixel, full where the line is.
QImage coverageByPixels(int w, int h, const std::vector<QPoint> &points)
{
    QImage image(w, h, QImage::Format_Alpha8);
    image.fill(0);
    EXPECT_TRUE(DrawAliasedPolyline(CoverageTarget::Of(image), points.data(), points.size()));
    return image;
}

std::string describe(const std::vector<QPoint> &points)
{
    std::string s;
    for (const QPoint &p : points)
        s += "(" + std::to_string(p.x()) + "," + std::to_string(p.y()) + ")";
    return s;
}

// Where the two images differ, as text for the failure message.
std::string differences(const QImage &expected, const QImage &actual)
{
    std::string s;
    int shown = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (expected.pixel(x, y) != actual.pixel(x, y) && shown++ < 12)
                s += " [" + std::to_string(x) + "," + std::to_string(y) +
                     (qAlpha(expected.pixel(x, y)) ? " painter" : " ours") + "]";
    return s;
}

std::vector<QPoint> randomPolyline(std::mt19937 &rng, int w, int h)
{
    std::uniform_int_distribution<int> kind(0, 5), len(2, 40), coin(0, 9);
    std::uniform_int_distribution<int> xs(0, w), ys(0, h);
    std::vector<QPoint> points;
    const int n = len(rng);
    QPoint p(xs(rng), ys(rng));
    points.push_back(p);
    for (int i = 1; i < n; ++i) {
        switch (kind(rng)) {
        case 0: // up and down inside the column
        case 1:
            p = QPoint(p.x(), ys(rng));
            break;
        case 2: // to the next column
            p = QPoint(std::min(w, p.x() + 1), ys(rng));
            break;
        case 3: // a short step anywhere
            p = QPoint(std::clamp(p.x() + std::uniform_int_distribution<int>(-3, 3)(rng), 0, w),
                       std::clamp(p.y() + std::uniform_int_distribution<int>(-3, 3)(rng), 0, h));
            break;
        case 4: // a jump
            p = QPoint(xs(rng), ys(rng));
            break;
        default: // flat
            p = QPoint(xs(rng), p.y());
            break;
        }
        if (coin(rng) == 0 && !points.empty())
            p = points.back(); // the same point again
        points.push_back(p);
    }
    if (coin(rng) == 0)
        points.push_back(points.front()); // closed
    return points;
}

} // namespace

TEST(LinePixels, HandPickedPolylinesMatchThePainter)
{
    const std::vector<std::vector<QPoint>> cases = {
        {{3, 3}, {3, 10}},                                  // one vertical step
        {{3, 10}, {3, 3}},                                  // upwards
        {{2, 5}, {12, 5}},                                  // one flat step
        {{5, 5}, {5, 5}},                                   // one point twice
        {{4, 2}, {4, 12}, {4, 6}, {5, 7}, {5, 1}},          // a zigzag over two columns
        {{1, 1}, {9, 4}, {2, 11}, {1, 1}},                  // closed
        {{0, 0}, {20, 15}},                                 // corner to corner, past both edges
        {{20, 3}, {20, 9}},                                 // on the right edge
        {{6, 15}, {12, 15}},                                // on the bottom edge
        {{7, 7}, {8, 7}, {9, 8}, {10, 8}, {11, 9}},         // shallow stairs
        {{7, 2}, {7, 3}, {8, 9}, {8, 10}, {8, 3}, {9, 14}}, // steep steps with turns
    };
    for (const auto &points : cases) {
        const QImage expected = byPainter(20, 15, points);
        const QImage actual = byPixels(20, 15, points);
        EXPECT_EQ(expected, actual) << describe(points) << differences(expected, actual);
    }
}

TEST(LinePixels, RandomPolylinesMatchThePainter)
{
    std::mt19937 rng(1214);
    int failures = 0;
    for (int round = 0; round < 3000 && failures < 5; ++round) {
        // Mostly small images, where the corners and caps are dense; now and then one of a
        // window's size, where long steps test the fixed-point stepping.
        const bool large = round % 30 == 0;
        const int w = std::uniform_int_distribution<int>(4, large ? 1920 : 60)(rng);
        const int h = std::uniform_int_distribution<int>(4, large ? 1080 : 60)(rng);
        const std::vector<QPoint> points = randomPolyline(rng, w, h);
        const QImage expected = byPainter(w, h, points);
        const QImage actual = byPixels(w, h, points);
        if (expected != actual) {
            ++failures;
            ADD_FAILURE() << "round " << round << " " << w << "x" << h << " " << describe(points)
                          << differences(expected, actual);
        }
        if (round % 3 == 0 && coverageByPixels(w, h, points) != expected.convertToFormat(QImage::Format_Alpha8)) {
            ++failures;
            ADD_FAILURE() << "coverage, round " << round << " " << w << "x" << h << " " << describe(points);
        }
    }
}

TEST(LinePixels, PointsOutsideTheImageAreLeftToThePainter)
{
    QImage image = blank(10, 10);
    const std::vector<QPoint> points = {{2, 2}, {11, 5}};
    EXPECT_FALSE(DrawAliasedPolyline(PixelTarget::Of(image), points.data(), points.size(), kColor.rgba()));
    EXPECT_EQ(image, blank(10, 10));
    const std::vector<QPoint> above = {{2, -1}, {5, 5}};
    EXPECT_FALSE(DrawAliasedPolyline(PixelTarget::Of(image), above.data(), above.size(), kColor.rgba()));
    QImage wide = blank(16385, 2);
    const std::vector<QPoint> across = {{0, 1}, {16385, 1}};
    EXPECT_FALSE(DrawAliasedPolyline(PixelTarget::Of(wide), across.data(), across.size(), kColor.rgba()));
}
