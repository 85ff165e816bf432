// Time texts, grid steps and view arithmetic.
#include "graph/render/activitypass.h"
#include "graph/render/gridsteps.h"
#include "graph/render/seriespass.h"
#include "graph/render/timeformat.h"
#include "graph/render/viewparams.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;

// Below an hour the text is zero-padded minutes and seconds. From 3600 s on, an unpadded hour
// field is added and never wraps at 24: 36000 * 3 + 59 = 108059 s is 30 h 0 min 59 s, giving
// "30:00:59".
TEST(FormatSeconds, HoursOnlyWhenAboveZero)
{
    const struct {
        std::int64_t s;
        const char *text;
    } cases[] = {
        {0, "00:00"},      {7, "00:07"},      {309, "05:09"},    {3599, "59:59"},
        {3600, "1:00:00"}, {3909, "1:05:09"}, {3725, "1:02:05"}, {36000 * 3 + 59, "30:00:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatSeconds(c.s), QString::fromLatin1(c.text)) << c.s;
}

// ValueGridPixels gives the pixel spacing of horizontal lines, and that spacing times the scale is
// the value step. Scale 0.1 gives 80 pixels, a step of 8; scale 1/140 gives 140 pixels, a step of
// 1.
TEST(GridSteps, ValueAxis)
{
    // scale, pixels between lines, value step
    const struct {
        double s, pixels, step;
    } cases[] = {
        {1, 100, 100}, {0.5, 100, 50}, {2, 50, 100}, {0.1, 80, 8}, {10, 80, 800}, {1.0 / 140, 140, 1},
    };
    for (const auto &c : cases) {
        const double p = ValueGridPixels(c.s);
        EXPECT_DOUBLE_EQ(p, c.pixels) << c.s;
        // The step is a floating product, so 1.0 / 140 * 140 is compared within a tolerance rather
        // than exactly.
        EXPECT_NEAR(p * c.s, c.step, 1e-9) << c.s;
    }
}

TEST(GridSteps, TimeAxis)
{
    const struct {
        double s, pixels, step;
    } cases[] = {
        {1, 60, 60}, {2, 60, 120}, {0.5, 60, 30}, {0.1, 80, 8}, {60, 64, 3840},
    };
    for (const auto &c : cases) {
        const double q = TimeGridPixels(c.s);
        EXPECT_DOUBLE_EQ(q, c.pixels) << c.s;
        EXPECT_NEAR(q * c.s, c.step, 1e-9) << c.s;
    }
}

// A zero, NaN or negative scale still returns a spacing (the same as at scale 1) instead of
// searching forever.
TEST(GridSteps, DegenerateScalesTerminate)
{
    EXPECT_DOUBLE_EQ(ValueGridPixels(0), 100);
    EXPECT_DOUBLE_EQ(TimeGridPixels(std::nan("")), 60);
    EXPECT_DOUBLE_EQ(TimeGridPixels(-3), 60);
}

TEST(GridSteps, RowsLieOnWholeMultiplesOfTheStep)
{
    // With yOffset -22 and yScale 1 on a 500-pixel panel, value 0 sits at pixel 478. The rows are
    // 578, 478, 378, 278, 178 and 78, for values -100 up to 400.
    const ViewParams view{0, -22, 1, 1};
    const auto rows = GridRows(view, 500);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_DOUBLE_EQ(rows.front(), 578); // below the panel: H + m
    for (double f : rows) {
        const double value = (500 - f) * view.yScale + view.yOffset;
        EXPECT_NEAR(std::remainder(value, 100), 0, 1e-9) << f;
    }
    EXPECT_GT(rows.back(), 0);
}

TEST(GridSteps, ColumnsLieOnWholeMultiplesOfTheStep)
{
    // Starting at 30 s, one second a pixel, the 60 s lines fall at times 60, 120 and 180, which
    // are pixels 30, 90 and 150. Time 240 would be pixel 210, past the 200-pixel width.
    const ViewParams view{30, 0, 1, 1};
    const auto cols = GridColumns(view, 200);
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_DOUBLE_EQ(cols[0], 30);
    EXPECT_DOUBLE_EQ(cols[1], 90);
    EXPECT_DOUBLE_EQ(cols[2], 150);
}

TEST(ViewRect, EdgesCutTowardZero)
{
    // Left 10.7 becomes 10. Right 10.7 + 100 * 2 = 210.7 becomes 210. Bottom -22.5 becomes -22,
    // not -23. Top -22.5 + 200 * 0.5 = 77.5 becomes 77.
    const ViewParams view{10.7, -22.5, 2, 0.5};
    const DataRect r = ViewRectOf(view, 100, 200);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, -22);
    EXPECT_EQ(r.top, 77);
}

TEST(ScaleViews, FitAndMaxY)
{
    // 3600 s over 1200 pixels gives xScale 3; the span from -22 to 389 is 411, over 411 pixels,
    // giving yScale 1.
    const ViewParams fit = FitWindowView(kDefaultView, 3600, -22, 389, 1200, 411);
    EXPECT_EQ(fit, (ViewParams{0, -22, 3, 1}));
    const ViewParams maxY = MaxYView(kDefaultView, 3600, -22, 1200, 411);
    EXPECT_DOUBLE_EQ(maxY.yScale, (29000.0 + 22) / 411);
    // A panel without area leaves the view alone instead of dividing by zero.
    EXPECT_EQ(FitWindowView(kDefaultView, 3600, -22, 389, 0, 0), kDefaultView);
}

TEST(LabelText, TimeAndOneDecimalWithoutLeadingZero)
{
    data_point_label a{12.34, 3725, QString(), false};
    data_point_label b{0.24, 65, QString(), false};
    EXPECT_EQ(LabelTextOf(a), QStringLiteral("(1:02:05,12.3)"));
    // 0.24 rounds to one decimal and loses its leading zero, giving ".2".
    EXPECT_EQ(LabelTextOf(b), QStringLiteral("(01:05,.2)"));
}

TEST(ActivityLayout, MarkerTopAndLanes)
{
    EXPECT_EQ(ActivityMarkerTop(500), 14);
    EXPECT_EQ(ActivityLaneBase(500, 0), 452);
    // Lane 1's base sits 24 pixels above lane 0's.
    EXPECT_EQ(ActivityLaneBase(500, 1), 428);
}

TEST(ActivityCaption, InfoTextsOnlyWhenMeaningful)
{
    TaskData t;
    t.name = QStringLiteral("Equilibrate");
    EXPECT_EQ(ActivityCaption(t), QStringLiteral(" Equilibrate"));
    // A bare "0" info text is left out, but a text that only states a zero amount, like "B vol:
    // 0.00 nl", is kept.
    t.info[8] = QStringLiteral("0");
    EXPECT_EQ(ActivityCaption(t), QStringLiteral(" Equilibrate"));
    t.info[8] = QStringLiteral("A vol: 1.25 nl");
    t.info[9] = QStringLiteral("B vol: 0.00 nl");
    EXPECT_EQ(ActivityCaption(t), QStringLiteral(" Equilibrate (A vol: 1.25 nl, B vol: 0.00 nl)"));
}
