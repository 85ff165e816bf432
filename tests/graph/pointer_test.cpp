// The pointer controller's view arithmetic: double clicks, the rubber band, the wheel,
// panning, stretching, the zoom-level dialogs, the read-out and the view history.
#include "pointertestutil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;
using namespace runscope::test;

namespace {

// Gives every channel the same sample value, 100 plus the second modulo 7, so values stay between
// 100 and 106.
double flat(int, int t)
{
    return 100 + (t % 7);
}
RunData hourRun()
{
    return syntheticRun(3600, {0}, flat);
} // totalSeconds 3599

// Counts fully opaque pixels darker than grey level 60 inside the inclusive rectangle; the valid()
// check makes points outside the image count as zero instead of being read.
int blackPixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.valid(x, y) && qAlpha(image.pixel(x, y)) == 255 && qGray(image.pixel(x, y)) < 60;
    return n;
}

} // namespace

// --- double clicks ---

struct DoubleClickCase {
    const char *name;
    PointerButton button;
    bool shiftOnFirst;
    // Seconds between the two press timestamps; the cases use 0.4 and 0.6, on either side of half
    // a second.
    double gap;
    enum { Fit, OneToOne, Unchanged } expected;
};

class PointerDoubleClick : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(PointerDoubleClick, ScalesOnlyWithinHalfASecondWithoutShift)
{
    const DoubleClickCase &c = GetParam();
    Pointed w(hourRun(), {0});
    const ViewParams start{500, 10, 2, 0.5};
    w.showView(start);
    // The view a left double click should produce: the fit computed from the same start view, the
    // run's value range and the 400 by 300 panel.
    const ViewParams fit = FitWindowView(start, 3599, w.canvas.run().yRangeLow, w.canvas.run().yRangeHigh, 400, 300);

    // Shift, when asked for, is held only on the first press and release; the second press never
    // carries it.
    w.pointer.Press(c.button, 200, 150, c.shiftOnFirst ? kShift : kNone, 100.0);
    w.pointer.Release(c.button, 200, 150, c.shiftOnFirst ? kShift : kNone);
    w.host.labelModeOn = false;
    w.pointer.Press(c.button, 200, 150, kNone, 100.0 + c.gap);
    // Left double clicks expect the fit, right ones the default one-to-one view, and the too-slow
    // or shifted cases expect the start view.
    const ViewParams expected = c.expected == DoubleClickCase::Fit        ? fit
                                : c.expected == DoubleClickCase::OneToOne ? kDefaultView
                                                                          : start;
    EXPECT_EQ(w.view(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerDoubleClick,
    ::testing::Values(DoubleClickCase{"LeftWithin", PointerButton::Left, false, 0.4, DoubleClickCase::Fit},
                      DoubleClickCase{"RightWithin", PointerButton::Right, false, 0.4, DoubleClickCase::OneToOne},
                      DoubleClickCase{"LeftTooSlow", PointerButton::Left, false, 0.6, DoubleClickCase::Unchanged},
                      DoubleClickCase{"RightTooSlow", PointerButton::Right, false, 0.6, DoubleClickCase::Unchanged},
                      DoubleClickCase{"ShiftHeldBefore", PointerButton::Left, true, 0.4, DoubleClickCase::Unchanged}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PointerController, FirstPressIsNeverADoubleClick)
{
    Pointed w(hourRun(), {0});
    const ViewParams start{500, 10, 2, 0.5};
    w.showView(start);
    // A timestamp of -1e9 would be far too early to pair with any later press, and with no earlier
    // press the view must not move.
    w.pointer.Press(PointerButton::Left, 10, 10, kNone, -1e9);
    EXPECT_EQ(w.view(), start);
}

// --- rubber band ---

TEST(PointerController, NarrowBandDoesNotZoomAndDisappears)
{
    Pointed w(hourRun(), {0});
    w.pointer.Press(PointerButton::Left, 50, 50, kNone, 0);
    // The band is only 3 columns wide and 100 rows tall, yet it is still drawn on the control
    // layer.
    w.pointer.Move(53, 150, kNone);
    EXPECT_TRUE(w.pointer.bandShown());
    EXPECT_GT(blackPixels(w.canvas.LayerImage(GraphCanvas::kControlLayer), QRect(50, 50, 4, 101)), 50);
    EXPECT_TRUE(w.pointer.Release(PointerButton::Left, 53, 150, kNone)); // the rectangle must go
    EXPECT_EQ(w.view(), kDefaultView);
    w.canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    w.settle();
    // After a full recalculating redraw, none of the band's dark pixels remain in the rectangle
    // covering columns 50 to 53 and rows 50 to 150.
    EXPECT_EQ(blackPixels(w.canvas.LayerImage(GraphCanvas::kControlLayer), QRect(50, 50, 4, 101)), 0);
}

TEST(PointerController, BandZoomsTheSameFromEitherCorner)
{
    // Traced from the default view, xOffset 0, yOffset -22 and both scales 1: the left column 100
    // becomes xOffset 100, 200 columns over 400 give 0.5, and the bottom row 250 holds value (300
    // - 250) - 22 = 28.
    const ViewParams expected{100, 28, 0.5, 200.0 / 300};
    for (const auto &[from, to] :
         {std::pair{QPoint(100, 50), QPoint(300, 250)}, std::pair{QPoint(300, 250), QPoint(100, 50)},
          std::pair{QPoint(100, 250), QPoint(300, 50)}}) {
        Pointed w(hourRun(), {0});
        w.pointer.Press(PointerButton::Left, from.x(), from.y(), kNone, 0);
        // Each drag passes through the midpoint first, and the three pairs start from different
        // corners of the same rectangle.
        w.pointer.Move((from.x() + to.x()) / 2, (from.y() + to.y()) / 2, kNone);
        EXPECT_TRUE(w.pointer.Release(PointerButton::Left, to.x(), to.y(), kNone));
        EXPECT_EQ(w.view(), expected) << from.x() << "," << from.y();
    }
}

TEST(PointerController, BandTextsGiveTheSpans)
{
    const ViewParams v{0, 0, 1, 0.25};
    // Between orders the corners, so (300, 250) and (100, 248) become left 100, top 248, right
    // 300, bottom 250.
    const BandRect band = BandRect::Between(300, 250, 100, 248);
    EXPECT_EQ(band, (BandRect{100, 248, 300, 250}));
    // 200 columns at one second each give 200 s; 2 rows at 0.25 give .50.
    EXPECT_EQ(BandTimeText(band, v), QStringLiteral("03:20"));
    EXPECT_EQ(BandValueText(band, v), QStringLiteral(".50"));
    EXPECT_EQ(BandTimeText(BandRect{0, 0, 5, 1}, ViewParams{0, 0, 0.5, 1}), QStringLiteral("00:02")); // 2.5 to even
}

// --- wheel ---

struct WheelCase {
    const char *name;
    int delta;
    PointerModifiers mods;
    bool timeZooms, valueZooms;
};

class PointerWheel : public ::testing::TestWithParam<WheelCase> {};

TEST_P(PointerWheel, KeepsThePointUnderThePointer)
{
    const WheelCase &c = GetParam();
    Pointed w(hourRun(), {0});
    // Under this view, column 200 is time 200 + 1000 = 1200 and row 178 is value (300 - 178) - 22
    // = 100.
    w.showView({1000, -22, 1, 1});
    w.pointer.MoveEvent(200, 178, kNone); // value 100 at row 178
    const ViewParams before = w.view();
    ASSERT_TRUE(w.pointer.WheelEvent(c.delta, c.mods));
    const ViewParams &after = w.view();
    // A positive delta zooms in by halving the scale, a negative one zooms out by doubling it.
    const double f = c.delta > 0 ? 0.5 : 2.0;
    EXPECT_DOUBLE_EQ(after.xScale, c.timeZooms ? before.xScale * f : before.xScale);
    EXPECT_DOUBLE_EQ(after.yScale, c.valueZooms ? before.yScale * f : before.yScale);
    // Whatever zoomed, the time 1200 and the value 100 must still sit under the pointer at (200,
    // 178).
    EXPECT_DOUBLE_EQ(200 * after.xScale + after.xOffset, 1200.0);
    EXPECT_DOUBLE_EQ((300 - 178) * after.yScale + after.yOffset, 100.0);
    if (!c.timeZooms) {
        EXPECT_EQ(after.xOffset, before.xOffset);
    }
}

// Ctrl limits the wheel to the value axis and Alt to the time axis.
INSTANTIATE_TEST_SUITE_P(Cases, PointerWheel,
                         ::testing::Values(WheelCase{"InBoth", 120, kNone, true, true},
                                           WheelCase{"OutBoth", -120, kNone, true, true},
                                           WheelCase{"CtrlValueOnly", 120, kCtrl, false, true},
                                           WheelCase{"AltTimeOnly", -120, kAlt, true, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PointerController, WheelOutsideTheGraphDoesNothingAndZoomOutStopsAtTheFit)
{
    Pointed w(hourRun(), {0});
    // No pointer position has been seen yet, so the wheel is refused.
    EXPECT_FALSE(w.pointer.WheelEvent(120, kNone));
    w.pointer.MoveEvent(100, 100, kNone);
    for (int i = 0; i < 10; ++i)
        w.pointer.WheelEvent(-120, kNone);
    EXPECT_DOUBLE_EQ(w.view().xScale, w.canvas.fitXScale());
    EXPECT_EQ(w.view().xOffset, 0);
    // Ten doublings from 1 reach 1024, so the value axis is not clamped in this range while the
    // time axis stops at the fit with offset 0.
    EXPECT_DOUBLE_EQ(w.view().yScale, 1024.0);
    w.pointer.Leave();
    EXPECT_FALSE(w.pointer.WheelEvent(120, kNone));
}

// --- panning ---

TEST(PointerController, PanningStopsAtTheRunsEndAndAtZero)
{
    Pointed v(hourRun(), {0});
    // Press timestamps are a second apart, beyond the double-click gap, so repeated right presses
    // are never taken as a double click.
    for (int i = 0; i < 20; ++i) { // toward later times, 380 s a drag
        v.pointer.Press(PointerButton::Right, 390, 150, kNone, 100.0 + i);
        EXPECT_TRUE(v.pointer.Move(10, 150, kNone));
        v.pointer.Release(PointerButton::Right, 10, 150, kNone);
    }
    // 20 drags of 380 columns would pass 7600 s; the offset stops at 3599 - 400 = 3199.
    EXPECT_DOUBLE_EQ(v.view().xOffset, 3599 - 400); // the last second at the right edge
    for (int i = 0; i < 20; ++i) {                  // back, and 10 value units down each time
        v.pointer.Press(PointerButton::Right, 10, 150, kNone, 200.0 + i);
        // Each drag also moves up 10 rows, which lowers the value offset by 10.
        v.pointer.Move(390, 140, kNone);
        v.pointer.Release(PointerButton::Right, 390, 140, kNone);
    }
    EXPECT_EQ(v.view().xOffset, 0);
    EXPECT_DOUBLE_EQ(v.view().yOffset, -22 - 20 * 10); // the value axis is not bounded
    v.settle();
}

TEST(PointerController, PanReleaseAsksForADeferredRedraw)
{
    Pointed w(hourRun(), {0});
    w.pointer.Press(PointerButton::Right, 200, 150, kNone, 0);
    EXPECT_TRUE(w.pointer.Move(150, 150, kNone));
    EXPECT_DOUBLE_EQ(w.view().xOffset, 50);
    EXPECT_TRUE(w.pointer.panned());
    // Release returns false here because the redraw is deferred on the draw timer rather than done
    // at once; settle then carries it out.
    EXPECT_FALSE(w.pointer.Release(PointerButton::Right, 150, 150, kNone));
    EXPECT_FALSE(w.pointer.panned());
    EXPECT_TRUE(w.canvas.DrawTimerActive());
    w.settle();
}

// --- stretching ---

TEST(PointerController, CtrlDragStretchesAboutTheBottomLeftCorner)
{
    Pointed w(hourRun(), {0});
    w.pointer.Press(PointerButton::Left, 200, 150, kCtrl, 0);
    EXPECT_EQ(w.pointer.shape(), PointerShape::Move);
    // The rows above the bottom edge go from 150 to 200, so the value scale becomes 150 / 200.
    EXPECT_TRUE(w.pointer.Move(200, 100, kCtrl)); // away from the corner: zoom in
    EXPECT_DOUBLE_EQ(w.view().yScale, 150.0 / 200.0);
    // The columns from the left edge go from 200 to 100, so the time scale becomes 200 / 100 = 2.
    EXPECT_TRUE(w.pointer.Move(100, 100, kCtrl)); // toward it: zoom out
    EXPECT_DOUBLE_EQ(w.view().xScale, 2.0);
    // At column 1 the ratio would be 200, beyond the fit, so the time scale is clamped to the fit.
    EXPECT_TRUE(w.pointer.Move(1, 100, kCtrl)); // far out: the time axis stops at the fit
    EXPECT_DOUBLE_EQ(w.view().xScale, w.canvas.fitXScale());
    EXPECT_FALSE(w.pointer.bandShown());
}

// --- zoom-level dialogs ---

struct ZoomCase {
    const char *name;
    ZoomAxis axis;
    const char *answer; // nullptr: cancelled
    double expected;    // the scale of that axis afterwards
};

class PointerZoomLevel : public ::testing::TestWithParam<ZoomCase> {};

TEST_P(PointerZoomLevel, SetsTheScaleWithinItsLimits)
{
    const ZoomCase &c = GetParam();
    // The answer is a percentage with scale = 100 / percent, so 200 gives 0.5 and 1 gives 100;
    // answers of 0, text or a cancel leave the scale at 1, and negative or very large answers end
    // at kMinScale.
    Pointed w(syntheticRun(20001, {0}, flat), {0}, QSize(100, 100)); // fitXScale 200
    if (c.answer)
        w.host.script.inputAnswers.push_back(QString::fromLatin1(c.answer));
    w.pointer.ZoomLevelDialog(c.axis);
    // The prompt is checked whatever the answer; value(0) yields an empty string if nothing was
    // asked.
    EXPECT_EQ(w.host.script.asked.value(0), QStringLiteral("Please enter Zoom Level [%]:"));
    const double actual = c.axis == ZoomAxis::Time ? w.view().xScale : w.view().yScale;
    EXPECT_DOUBLE_EQ(actual, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerZoomLevel,
    ::testing::Values(ZoomCase{"Time200", ZoomAxis::Time, "200", 0.5}, ZoomCase{"Time1", ZoomAxis::Time, "1", 100},
                      ZoomCase{"TimeBeyondFit", ZoomAxis::Time, "0", 1}, ZoomCase{"TimeText", ZoomAxis::Time, "abc", 1},
                      ZoomCase{"TimeNegative", ZoomAxis::Time, "-50", kMinScale},
                      ZoomCase{"TimeCancelled", ZoomAxis::Time, nullptr, 1},
                      ZoomCase{"Value50", ZoomAxis::Value, "50", 2}, ZoomCase{"Value0", ZoomAxis::Value, "0", 1},
                      ZoomCase{"ValueTiny", ZoomAxis::Value, "1", 100},
                      ZoomCase{"ValueHuge", ZoomAxis::Value, "100000", kMinScale}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PointerController, SetScalesKeepsTheTimeAxisWithinTheFit)
{
    Pointed w(hourRun(), {0});
    // Both requested scales are out of range, so time clamps to the fit and value to kMaxYScale.
    w.pointer.SetScales(10000, 1000);
    EXPECT_DOUBLE_EQ(w.view().xScale, w.canvas.fitXScale());
    EXPECT_DOUBLE_EQ(w.view().yScale, kMaxYScale);
}

// --- read-out ---

TEST(PointerController, ReadoutGivesZoomLevelsAndThePointersCoordinates)
{
    Pointed w(hourRun(), {0});
    w.pointer.MoveEvent(0, 299, kNone);
    EXPECT_EQ(w.host.readout[0], QStringLiteral("T: 100% at 00:00"));
    EXPECT_EQ(w.host.readout[1], QStringLiteral("Y: 100% at -20"));
    w.showView({3600, 0, 0.5, 4});
    // Traced: time 100 * 0.5 + 3600 = 3650 s reads 1:00:50, value (300 - 200) * 4 = 400, and the
    // zoom levels read as 100 / scale, 200% and 25%.
    w.pointer.MoveEvent(100, 200, kNone);
    EXPECT_EQ(w.host.readout[0], QStringLiteral("T: 200% at 1:00:50"));
    EXPECT_EQ(w.host.readout[1], QStringLiteral("Y: 25% at 400"));
}

// --- view history ---

TEST(PointerController, HistoryStepsBackAndForthThroughZoomsPansAndScaleCommands)
{
    Pointed w(hourRun(), {0});
    const ViewParams v0 = w.view();
    w.pointer.MoveEvent(200, 150, kNone);
    // Each step records a view: a wheel zoom, a band zoom from (10, 10) to (110, 110), then a fit
    // through ScaleCommand, each settled before the view is read.
    w.pointer.WheelEvent(120, kNone);
    w.settle();
    const ViewParams v1 = w.view();
    w.pointer.Press(PointerButton::Left, 10, 10, kNone, 10);
    w.pointer.ReleaseEvent(PointerButton::Left, 110, 110, kNone);
    w.settle();
    const ViewParams v2 = w.view();
    w.pointer.ScaleCommand([&] { w.canvas.ScaleToFitWindow(); });
    w.settle();
    const ViewParams v3 = w.view();
    ASSERT_NE(v1, v0);
    ASSERT_NE(v2, v1);
    ASSERT_NE(v3, v2);

    EXPECT_TRUE(w.pointer.ViewBack());
    EXPECT_EQ(w.view(), v2);
    EXPECT_TRUE(w.pointer.ViewBack());
    EXPECT_EQ(w.view(), v1);
    EXPECT_TRUE(w.pointer.ViewForward());
    EXPECT_EQ(w.view(), v2);
    EXPECT_TRUE(w.pointer.ViewBack());
    EXPECT_TRUE(w.pointer.ViewBack());
    // Two more steps back reach the first view, and no older entry is left.
    EXPECT_EQ(w.view(), v0);
    EXPECT_FALSE(w.pointer.ViewBack());
    // A new change drops the views ahead.
    w.pointer.WheelEvent(-120, kCtrl);
    EXPECT_FALSE(w.pointer.ViewForward());
    w.settle();
}
