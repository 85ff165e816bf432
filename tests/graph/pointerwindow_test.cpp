// The graph window's pointer handlers under the offscreen platform: Qt's pointer and wheel
// events reach the window's pointer controller.
#include "graphtestutil.h"
#include "mdichild.h"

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
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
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

TEST(GraphWindowPointer, LeftDragZoomsIntoTheBand)
{
    ShownWindow w;
    QTest::mousePress(w.panel(), Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseMove(w.panel(), QPoint(200, 150));
    EXPECT_EQ(w.panel()->cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mouseMove(w.panel(), QPoint(300, 250));
    QTest::mouseRelease(w.panel(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_EQ(w.view(), (ViewParams{100, 28, 0.5, 200.0 / 300}));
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
