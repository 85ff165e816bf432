// The frame's child windows in the real window under the offscreen platform: where new
// windows open and at what size, the Window menu's placements and its list of windows.
#include "mainformfixture.h"

#include <QMenuBar>

using namespace runscope;
using namespace runscope::test;

namespace {

struct MdiFixture : MainFormFixture {
    QSize area() const { return form->MdiArea->viewport()->size(); }
    QMdiSubWindow *sub(int i) const { return form->MdiArea->subWindowList().at(i); }
    // Opens a run, then a second window of it with Ctrl.
    void openTwoWindows()
    {
        const QString run = makeRun(QStringLiteral("d/L/Run1"));
        open(run + QStringLiteral("/Pump A.txt"));
        clickNode(runNode("L", "Run1")->parent);
        // As the platform reports them: the modifier state before the key changed it.
        QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(form->TreeView, &ctrlDown);
        clickNode(runNode("L", "Run1"));
        QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        QApplication::sendEvent(form->TreeView, &ctrlUp);
        ASSERT_EQ(form->MdiArea->subWindowList().size(), 2);
    }
};

TEST_F(MdiFixture, NewWindowsShowTheirGraphCascadedFromThePreviousOne)
{
    start();
    form->resize(1200, 800);
    QApplication::processEvents();
    openTwoWindows();
    for (int i = 0; i < 2; ++i) {
        // Most of the free area, never a title-bar stub.
        EXPECT_GE(sub(i)->width(), area().width() / 2) << i;
        EXPECT_GE(sub(i)->height(), area().height() / 2) << i;
        EXPECT_FALSE(sub(i)->isMaximized());
    }
    EXPECT_GT(sub(1)->x(), sub(0)->x());
    EXPECT_GT(sub(1)->y(), sub(0)->y());
    EXPECT_GE(window(0)->ImagePanel()->height(), 200);

    // Cascade keeps them at a useful size.
    form->action(Act::WindowCascade1)->trigger();
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i)
        EXPECT_GE(sub(i)->width(), area().width() / 2) << i;
}

// A frame that starts maximized gets its size from the window manager after the first
// window may already be placed: the window grows with the area until the user moves it.
TEST_F(MdiFixture, AWindowPlacedBeforeTheFrameGrewGrowsWithIt)
{
    start();
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    open(run + QStringLiteral("/Pump A.txt"));
    const QSize small = sub(0)->size();
    form->resize(1600, 1000);
    QApplication::processEvents();
    EXPECT_GT(sub(0)->width(), small.width());
    EXPECT_EQ(sub(0)->size(), QSize(area().width() * 7 / 8, area().height() * 7 / 8));
    EXPECT_GE(window(0)->ImagePanel()->width(), 1000);

    // Moved by the user: it stays as the user left it.
    sub(0)->move(20, 20);
    const QSize kept = sub(0)->size();
    form->resize(1300, 900);
    QApplication::processEvents();
    EXPECT_EQ(sub(0)->size(), kept);
    EXPECT_EQ(sub(0)->pos(), QPoint(20, 20));
}

TEST_F(MdiFixture, ANewWindowIsMaximizedWhenTheActiveOneIs)
{
    start();
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    const QString other = makeRun(QStringLiteral("d/M/Run2"));
    open(run + QStringLiteral("/Pump A.txt"));
    sub(0)->showMaximized();
    QApplication::processEvents();
    open(other + QStringLiteral("/Pump A.txt"));
    ASSERT_EQ(form->MdiArea->subWindowList().size(), 2);
    EXPECT_TRUE(form->MdiArea->activeSubWindow()->isMaximized());
}

TEST_F(MdiFixture, WindowMenuListsTheWindowsWithTheActiveOneChecked)
{
    start();
    QMenu *windowMenu = form->menuBar()->findChild<QMenu *>(QStringLiteral("Window1"));
    ASSERT_TRUE(windowMenu);
    const auto listed = [&] {
        QMetaObject::invokeMethod(windowMenu, "aboutToShow");
        QStringList entries;
        bool afterCloseAll = false;
        for (QAction *a : windowMenu->actions()) {
            if (a == form->action(Act::WindowCloseAll1))
                afterCloseAll = true;
            else if (afterCloseAll && !a->isSeparator())
                entries << (a->isChecked() ? QStringLiteral("* ") : QStringLiteral("  ")) + a->text();
        }
        return entries;
    };
    EXPECT_TRUE(listed().isEmpty());
    openTwoWindows();
    EXPECT_EQ(listed(), QStringList({"  &1 L/Run1  (1)", "* &2 L/Run1  (2)"}));
    // Choosing an entry activates its window; the list is built anew each time.
    for (QAction *a : windowMenu->actions())
        if (a->text() == QStringLiteral("&1 L/Run1  (1)"))
            a->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->MdiArea->activeSubWindow(), sub(0));
    EXPECT_EQ(listed(), QStringList({"* &1 L/Run1  (1)", "  &2 L/Run1  (2)"}));
}

TEST_F(MdiFixture, WindowCommandsNeedWindowsAndArrangeLinesUpTheIcons)
{
    start();
    const Act windowCommands[] = {Act::WindowCascade1,     Act::WindowTileHorizontal1, Act::WindowTileVertical1,
                                  Act::WindowMinimizeAll1, Act::WindowArrangeAll1,     Act::WindowCloseAll1};
    for (const Act act : windowCommands)
        EXPECT_FALSE(form->action(act)->isEnabled()) << EntryOf(act).name;
    openTwoWindows();
    for (const Act act : windowCommands)
        EXPECT_TRUE(form->action(act)->isEnabled()) << EntryOf(act).name;

    form->action(Act::WindowMinimizeAll1)->trigger();
    QApplication::processEvents();
    sub(0)->move(300, 40); // icons moved about by the user
    form->action(Act::WindowArrangeAll1)->trigger();
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(sub(i)->isMinimized());
        EXPECT_EQ(sub(i)->geometry().bottom(), area().height() - 1) << i;
    }
    EXPECT_EQ(sub(0)->x(), 0);
    EXPECT_EQ(sub(1)->x(), sub(0)->width());
}

} // namespace
