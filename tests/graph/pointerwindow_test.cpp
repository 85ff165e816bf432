// The graph window's pointer handlers under the offscreen platform: Qt's pointer and wheel
// events reach the window's pointer controller.
#include "graph/widgets/mdichild.h"
#include "graphtestutil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

using namespace runscope;
using namespace runscope::test;

namespace {

struct ShownWindow {
    StandaloneGraphHost host;
    TMDIChild window{&host};
    ShownWindow()
    {
        window.resize(400, 300);
        window.show();
        window.ShowChannel(0, true);
        window.SetChannelColor(0, 0x0000FF);
        window.canvas().AdoptRun(syntheticRun(3600, {0}, [](int, int t) { return 100.0 + t % 9; }));
        EXPECT_TRUE(waitDrawn(window.canvas()));
        QCoreApplication::processEvents();
    }
    QWidget *panel() const { return window.ImagePanel(); }
    const ViewParams &view() const { return window.canvas().requestedView(); }
};

void wheel(QWidget *target, QPoint at, int delta, Qt::KeyboardModifiers mods = {})
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(target, &event);
}

// A wheel event as Qt's X11 platform delivers it: with Alt held, the vertical turn comes as
// a horizontal one (angleDelta (120, 0) for a notch away from the user).
void wheelAsX11(QWidget *target, QPoint at, QPoint angleDelta, Qt::KeyboardModifiers mods)
{
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST(GraphWindowPointer, RightDragPansAndShowsTheHand)
{
    ShownWindow w;
    QTest::mouseMove(w.panel(), QPoint(300, 100));
    QTest::mousePress(w.panel(), Qt::RightButton, {}, QPoint(300, 100));
    EXPECT_EQ(w.panel()->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(w.panel(), QPoint(200, 110));
    EXPECT_DOUBLE_EQ(w.view().xOffset, 100);
    EXPECT_DOUBLE_EQ(w.view().yOffset, -22 + 10);
    QTest::mouseRelease(w.panel(), Qt::RightButton, {}, QPoint(200, 110));
    EXPECT_EQ(w.panel()->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
    EXPECT_EQ(w.window.canvas().drawnView(), w.view());
    EXPECT_EQ(w.host.readout[0], QStringLiteral("T: 100% at 05:00"));
}

TEST(GraphWindowPointer, WheelOverTheGraphZoomsAboutThePointer)
{
    ShownWindow w;
    w.window.canvas().SetRequestedView({1000, -22, 1, 1});
    QTest::mouseMove(w.panel(), QPoint(200, 178));
    wheel(w.panel(), QPoint(200, 178), 120, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(w.view().yScale, 0.5);
    EXPECT_DOUBLE_EQ(w.view().xScale, 1);
    EXPECT_DOUBLE_EQ((300 - 178) * w.view().yScale + w.view().yOffset, 100);
    wheel(w.panel(), QPoint(200, 178), -120, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(w.view().xScale, 2);
    EXPECT_DOUBLE_EQ(200 * w.view().xScale + w.view().xOffset, 1200);
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
}

struct AltWheelCase {
    const char *name;
    QPoint angleDelta; // as the platform reports it
    double xScale;     // after one notch from 1 to 1
};

class AltWheel : public ::testing::TestWithParam<AltWheelCase> {};

TEST_P(AltWheel, ZoomsOnlyTheTimeAxisInTheDirectionTurned)
{
    ShownWindow w;
    w.window.canvas().SetRequestedView({1000, -22, 1, 1});
    QTest::mouseMove(w.panel(), QPoint(200, 178));
    wheelAsX11(w.panel(), QPoint(200, 178), GetParam().angleDelta, Qt::AltModifier);
    EXPECT_DOUBLE_EQ(w.view().xScale, GetParam().xScale);
    EXPECT_DOUBLE_EQ(w.view().yScale, 1);
    EXPECT_DOUBLE_EQ(200 * w.view().xScale + w.view().xOffset, 1200); // the time under the pointer stays
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
}

INSTANTIATE_TEST_SUITE_P(AsX11DeliversIt, AltWheel,
                         ::testing::Values(AltWheelCase{"away_zooms_in", QPoint(120, 0), 0.5},
                                           AltWheelCase{"toward_zooms_out", QPoint(-120, 0), 2},
                                           AltWheelCase{"vertical_as_elsewhere", QPoint(0, 120), 0.5}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GraphWindowPointer, LeftDragZoomsIntoTheBand)
{
    ShownWindow w;
    QTest::mousePress(w.panel(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(w.panel(), QPoint(200, 150));
    EXPECT_EQ(w.panel()->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(w.panel(), QPoint(300, 250));
    QTest::mouseRelease(w.panel(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(w.view(), (ViewParams{100, 28, 0.5, 200.0 / 300}));
    // The read-out tells the new zoom at once, before the pointer moves again.
    EXPECT_EQ(w.host.readout[0], QStringLiteral("T: 200% at 04:10"));
    EXPECT_EQ(w.host.readout[1], QStringLiteral("Y: 150% at 61"));
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
}

TEST(GraphWindowKeys, ArrowsPanPlusAndMinusZoomHomeFits)
{
    ShownWindow w;
    w.window.activateWindow();
    ASSERT_TRUE(waitFor([&] { return w.window.isActiveWindow(); }));
    w.window.setFocus();
    w.window.canvas().SetRequestedView({1000, 0, 1, 1});
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        ViewParams after;
    };
    const Step steps[] = {
        {Qt::Key_Right, {}, {1040, 0, 1, 1}}, // a tenth of the 400 pixels
        {Qt::Key_Left, {}, {1000, 0, 1, 1}},
        {Qt::Key_Up, {}, {1000, 30, 1, 1}}, // a tenth of the 300 pixels, higher values
        {Qt::Key_Down, {}, {1000, 0, 1, 1}},
        {Qt::Key_Plus, {}, {1100, 75, 0.5, 0.5}}, // about the centre (200, 150)
        {Qt::Key_Minus, {}, {1000, 0, 1, 1}},
        {Qt::Key_Minus, Qt::ControlModifier, {1000, -150, 1, 2}}, // values only, as Ctrl with the wheel
    };
    int row = 0;
    for (const Step &s : steps) {
        QTest::keyClick(&w.window, s.key, s.mods);
        EXPECT_EQ(w.view(), s.after) << "row " << row++;
    }
    QTest::keyClick(&w.window, Qt::Key_Home);
    EXPECT_DOUBLE_EQ(w.view().xOffset, 0);
    EXPECT_DOUBLE_EQ(w.view().xScale, w.window.canvas().fitXScale());
    // Alt with an arrow still steps back through the views left behind.
    QTest::keyClick(&w.window, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(w.view(), (ViewParams{1000, -150, 1, 2}));
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
}

TEST(GraphWindowPointer, ShiftClickPinsALabelAndADoubleClickFits)
{
    ShownWindow w;
    QTest::mouseClick(w.panel(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, 300 - 122));
    ASSERT_EQ(w.window.canvas().labels().size(), 1u);
    EXPECT_EQ(w.window.canvas().labels()[0].seconds, 50);
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
    QTest::mouseMove(w.panel(), QPoint(60, 60));
    // A double click as the platform delivers it: press, release, double-click press.
    QTest::mouseClick(w.panel(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_DOUBLE_EQ(w.view().xScale, 1);
    QTest::lastMouseTimestamp -= 300; // the second press 0.2 s after the first, not QTest's 0.5 s
    QTest::mouseDClick(w.panel(), Qt::LeftButton, {}, QPoint(60, 60));
    EXPECT_DOUBLE_EQ(w.view().xScale, w.window.canvas().fitXScale());
    EXPECT_TRUE(waitDrawn(w.window.canvas()));
}
