// The frame's side of the pointer: the three exclusive modes, the read-out panels, the
// zoom-level dialogs of the status bar, the wheel right of the tree and the colour pick.
#include "mainformfixture.h"

#include "graph/canvas/drawingwait.h"

#include <QStatusBar>
#include <QWheelEvent>

using namespace runscope;
using namespace runscope::test;

namespace {

// Drives the main form's pointer actions against one real graph window. openRun builds a run,
// starts in expert mode, opens the run, takes the window in the run's first window slot and waits
// up to ten seconds for its canvas to draw, so every test must call it first. The tests check four
// things. The line-colour, coordinate and total-flow actions uncheck each other. Double-clicks on
// status panels 1 and 2 ask for a zoom level and set the horizontal and vertical scale. A
// Ctrl+wheel over the status bar zooms, while one over the tree does not. A click in colour mode
// opens one colour dialog. Answers to dialogs come from the script queues, filled before the
// action that asks.
struct PointerFrame : MainFormFixture {
    TMDIChild *w = nullptr;
    void openRun()
    {
        const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"), 3600);
        start({QStringLiteral("/expertMode")});
        open(run + QStringLiteral("/Pump A.txt"));
        TreeNode *node = runNode("LogFiles", "Run1");
        ASSERT_TRUE(node);
        w = form->windows().graph(node->record<TViewNodeData>()->windows[0]);
        ASSERT_TRUE(w);
        form->UpdateActions();
        ASSERT_TRUE(WaitUntilDrawn(w->canvas(), 10000));
    }
    bool checked(Act act) const { return form->action(act)->isChecked(); }
};

} // namespace

TEST_F(PointerFrame, ModesExcludeEachOther)
{
    openRun();
    form->action(Act::ApplyCoordinate1)->trigger();
    EXPECT_TRUE(checked(Act::ApplyCoordinate1));
    form->action(Act::TotalFlow1)->trigger();
    EXPECT_TRUE(checked(Act::TotalFlow1));
    EXPECT_FALSE(checked(Act::ApplyCoordinate1));
    form->action(Act::ChangeLineColor1)->trigger();
    EXPECT_TRUE(checked(Act::ChangeLineColor1));
    EXPECT_FALSE(checked(Act::TotalFlow1));
    // Going from line-colour mode back to coordinate mode clears line-colour mode, so the
    // exclusion is seen from a third direction.
    form->action(Act::ApplyCoordinate1)->trigger();
    EXPECT_FALSE(checked(Act::ChangeLineColor1));
    form->action(Act::ApplyCoordinate1)->trigger(); // again: off
    EXPECT_FALSE(checked(Act::ApplyCoordinate1));
}

TEST_F(PointerFrame, ReadoutAndZoomLevelDialogsLiveInTheStatusBar)
{
    openRun();
    const int h = w->ImagePanel()->height();
    // Points at the panel's bottom-left pixel, where the time read-out is 00:00 at 100%; the Y
    // value there is not fixed, so only its prefix is compared.
    QTest::mouseMove(w->ImagePanel(), QPoint(0, h - 1));
    EXPECT_EQ(form->StatusPanels[1]->text(), QStringLiteral("T: 100% at 00:00"));
    EXPECT_TRUE(form->StatusPanels[2]->text().startsWith(QStringLiteral("Y: 100% at ")));

    // The answer is queued before the double-click that asks for it; a zoom of 200% becomes a
    // horizontal scale of 100/200 = 0.5.
    script.inputAnswers.push_back(QStringLiteral("200"));
    QTest::mouseDClick(form->StatusPanels[1], Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(script.asked.last(), QStringLiteral("Please enter Zoom Level [%]:"));
    EXPECT_DOUBLE_EQ(w->canvas().requestedView().xScale, 0.5);
    // Likewise 25% gives a vertical scale of 100/25 = 4.
    script.inputAnswers.push_back(QStringLiteral("25"));
    QTest::mouseDClick(form->StatusPanels[2], Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_DOUBLE_EQ(w->canvas().requestedView().yScale, 4);
    // The number of questions asked so far, which a double-click on panel 0 must leave unchanged.
    const int asked = int(script.asked.size());
    QTest::mouseDClick(form->StatusPanels[0], Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(script.asked.size(), asked); // left of the read-out: nothing
}

TEST_F(PointerFrame, WheelRightOfTheTreeZoomsTheActiveWindow)
{
    openRun();
    QTest::mouseMove(w->ImagePanel(), QPoint(100, 100));
    const double before = w->canvas().requestedView().yScale;
    QStatusBar *bar = form->statusBar();
    // A point 50 pixels from the bar's right edge lies right of the tree; a delta of 120 is one
    // notch upward, and with Ctrl held it halves the vertical scale.
    const QPoint at(bar->width() - 50, 5);
    QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &event);
    EXPECT_DOUBLE_EQ(w->canvas().requestedView().yScale, before / 2);
    const QPoint overTree = form->TreeView->rect().center();
    QWheelEvent overTreeEvent(overTree, form->TreeView->mapToGlobal(overTree), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The same notch over the tree must leave the scale where the first wheel event put it.
    QApplication::sendEvent(form->TreeView, &overTreeEvent);
    EXPECT_DOUBLE_EQ(w->canvas().requestedView().yScale, before / 2);
}

TEST_F(PointerFrame, SetLineColorPicksTheLineUnderThePointer)
{
    openRun();
    form->action(Act::ChangeLineColor1)->trigger();
    script.colorAnswers.push_back(0x00FF00);
    const ViewParams &v = w->canvas().requestedView();
    const int h = w->ImagePanel()->height();
    // Finds the first shown channel other than activities that has samples; -1 means none, and the
    // assert below stops the test.
    const int nearest = [&] {
        for (int c = 0; c < 16; ++c)
            if (w->ChannelShown(c) && c != chActivities && !w->canvas().run().samples(c).empty())
                return c;
        return -1;
    }();
    ASSERT_GE(nearest, 0);
    const double value = w->canvas().run().samples(nearest)[10].value;
    // Turns data into pixels: x = (10 - xOffset) / xScale, and y counts up from the bottom as h -
    // (value - yOffset) / yScale; with xOffset 0 and xScale 0.5, x is 20.
    const QPoint at(int((10 - v.xOffset) / v.xScale), int(h - (value - v.yOffset) / v.yScale));
    QTest::mouseMove(w->ImagePanel(), at);
    QTest::mouseClick(w->ImagePanel(), Qt::LeftButton, {}, at);
    // One colour dialog shows the click found a line; it receives the queued colour.
    EXPECT_EQ(script.colorDialogs, 1);
}
