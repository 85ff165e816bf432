// The frame used from the keyboard, in the real window under the offscreen platform: an
// opened archive leaves the tree ready with its first run current, Tab leads between the
// tree and the active window, Ctrl+F4 closes the active window, Del acts on the tree only,
// and the status bar's read-outs follow the active window.
#include "mainformfixture.h"

#include "graphtestutil.h"

using namespace runscope;
using namespace runscope::test;

namespace {

struct KeyboardFixture : MainFormFixture {
    void activate()
    {
        form->activateWindow();
        ASSERT_TRUE(waitFor([&] { return form->isActiveWindow(); }));
    }
    // A key as the platform delivers it: to the focus widget, shortcuts first.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, k, mods);
        QApplication::processEvents();
    }
    QWidget *activeForm() const
    {
        QMdiSubWindow *s = form->MdiArea->activeSubWindow();
        return s ? s->widget() : nullptr;
    }
    bool focusIn(QWidget *w) const
    {
        QWidget *f = QApplication::focusWidget();
        return f && w && (f == w || w->isAncestorOf(f));
    }
};

} // namespace

TEST_F(KeyboardFixture, AnOpenedArchiveLeavesItsFirstRunCurrentInTheFocusedTree)
{
    const QString src = dir.path() + QStringLiteral("/src");
    makeRun(QStringLiteral("src/LogFiles/RunB"));
    makeRun(QStringLiteral("src/LogFiles/RunA"));
    const QString zip = dir.path() + QStringLiteral("/runs.zip");
    zipWithTool(src, zip, {QStringLiteral("LogFiles")});
    start();
    activate();
    open(zip);
    TreeNode *first = runNode("LogFiles", "RunA");
    ASSERT_TRUE(first);
    // Listed, not opened: no window, nothing selected, but the keyboard is ready on it.
    EXPECT_EQ(windowTitles(), QStringList());
    EXPECT_EQ(RunTreeModel::nodeOf(form->TreeView->currentIndex()), first);
    EXPECT_TRUE(form->TreeView->hasFocus());
    key(Qt::Key_Return);
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/RunA  (1)"}));
    EXPECT_EQ(form->treeModel().selected(), first);
}

TEST_F(KeyboardFixture, TabLeadsBetweenTheTreeAndTheActiveWindow)
{
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    start();
    activate();
    open(run + QStringLiteral("/Pump A.txt"));
    ASSERT_TRUE(activeForm());
    ASSERT_TRUE(focusIn(activeForm()));
    key(Qt::Key_Tab);
    EXPECT_TRUE(form->TreeView->hasFocus());
    key(Qt::Key_Tab);
    EXPECT_TRUE(focusIn(activeForm()));
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->TreeView->hasFocus());
}

TEST_F(KeyboardFixture, CtrlF4ClosesTheActiveWindowAndTheOneBehindComesForward)
{
    const QString one = makeRun(QStringLiteral("d/L/Run1"));
    const QString two = makeRun(QStringLiteral("d/L/Run2"));
    const QString three = makeRun(QStringLiteral("d/L/Run3"));
    start();
    activate();
    open(one + QStringLiteral("/Pump A.txt"));
    open(two + QStringLiteral("/Pump A.txt"));
    open(three + QStringLiteral("/Pump A.txt"));
    // Run2 comes forward again: Run3 lies behind it, Run1 behind both.
    form->MdiArea->setActiveSubWindow(form->MdiArea->subWindowList().at(1));
    QApplication::processEvents();
    form->MdiArea->setActiveSubWindow(form->MdiArea->subWindowList().at(2));
    QApplication::processEvents();
    ASSERT_EQ(activeForm()->windowTitle(), QStringLiteral("L/Run3  (1)"));
    key(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(windowTitles(), QStringList({"L/Run1  (1)", "L/Run2  (1)"}));
    ASSERT_TRUE(activeForm());
    EXPECT_EQ(activeForm()->windowTitle(), QStringLiteral("L/Run2  (1)"));
}

TEST_F(KeyboardFixture, DelInAGraphWindowRemovesNothingDelInTheTreeRemovesTheRun)
{
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    start();
    activate();
    open(run + QStringLiteral("/Pump A.txt"));
    ASSERT_TRUE(focusIn(activeForm()));
    key(Qt::Key_Delete);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(runNode("L", "Run1"));
    EXPECT_EQ(windowTitles(), QStringList({"L/Run1  (1)"}));
    // The menu still shows the key.
    EXPECT_EQ(form->action(Act::EditDelete1)->shortcut(), QKeySequence(QStringLiteral("Del")));

    form->TreeView->setFocus();
    key(Qt::Key_Delete);
    EXPECT_FALSE(runNode("L", "Run1"));
    EXPECT_EQ(windowTitles(), QStringList());
}

TEST_F(KeyboardFixture, ReadoutsFollowTheActiveWindowAndClearWhenNoneIsLeft)
{
    const QString one = makeRun(QStringLiteral("d/L/Run1"), 600);
    const QString two = makeRun(QStringLiteral("d/L/Run2"), 600);
    start();
    open(one + QStringLiteral("/Pump A.txt"));
    open(two + QStringLiteral("/Pump A.txt"));
    TMDIChild *first = window(0);
    TMDIChild *second = window(1);
    ASSERT_TRUE(WaitUntilDrawn({&first->canvas(), &second->canvas()}, 10000));
    // The first window zoomed to 200 % in time, the second left at 100 %.
    ViewParams zoomed = first->canvas().requestedView();
    zoomed.xScale = 0.5;
    first->canvas().SetRequestedView(zoomed);
    form->MdiArea->setActiveSubWindow(form->MdiArea->subWindowList().at(0));
    QApplication::processEvents();
    EXPECT_TRUE(form->StatusPanels[1]->text().startsWith(QStringLiteral("T: 200%")))
        << form->StatusPanels[1]->text().toStdString();
    form->MdiArea->setActiveSubWindow(form->MdiArea->subWindowList().at(1));
    QApplication::processEvents();
    EXPECT_TRUE(form->StatusPanels[1]->text().startsWith(QStringLiteral("T: 100%")))
        << form->StatusPanels[1]->text().toStdString();

    form->action(Act::WindowCloseAll1)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(windowTitles(), QStringList());
    EXPECT_EQ(form->StatusPanels[1]->text(), QString());
    EXPECT_EQ(form->StatusPanels[2]->text(), QString());
}
