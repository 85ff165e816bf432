// The "Compare" command in the real frame: compare nodes and their numbering, the compare
// window over the graph windows, reopening a member's window, removal of a member run,
// and printing every window after one dialog.
#include "app/treepictures.h"
#include "mainformfixture.h"

#include "graph/widgets/compareform.h"
#include "graph/widgets/printservice.h"
#include "pdfpages.h"

#include <QPrinter>

#include "graphtestutil.h"

using namespace runscope;
using namespace runscope::test;

namespace {

struct CompareFixture : MainFormFixture {
    // Opens the runs (one graph window each) and returns their records.
    std::vector<TViewNodeData *> openRuns(const QStringList &relatives)
    {
        std::vector<TViewNodeData *> runs;
        for (const QString &r : relatives) {
            const QString folder = makeRun(r, 300);
            open(folder + QStringLiteral("/Pump A.txt"));
            const QStringList parts = r.split(QLatin1Char('/'));
            TreeNode *n = runNode(parts[parts.size() - 2].toLatin1().constData(), parts.last().toLatin1().constData());
            EXPECT_TRUE(n);
            runs.push_back(n ? n->record<TViewNodeData>() : nullptr);
        }
        return runs;
    }
    TCompareForm *compareWindow(const TCompareNodeData &c) { return form->windows().compare(c.window); }
    TreeNode *compareNode(int i)
    {
        TreeNode *folder = form->treeModel().compareFolder();
        return folder && i < int(folder->children.size()) ? folder->children[std::size_t(i)].get() : nullptr;
    }
    // Every graph window has drawn and told the compare windows.
    bool waitAllDrawn()
    {
        std::vector<GraphCanvas *> canvases;
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            if (auto *g = qobject_cast<TMDIChild *>(s->widget()))
                canvases.push_back(&g->canvas());
        return WaitUntilDrawn(canvases, 10000);
    }
    // A left-button drag over the picture from `from` to `to` (a rubber band).
    void dragOn(TCompareForm *w, QPoint from, QPoint to)
    {
        QWidget *image = w->ImageControl();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent e(type, QPointF(at), image->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(image, &e);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        QApplication::processEvents();
    }
    void pressOn(TCompareForm *w)
    {
        QTest::mousePress(w->ImageControl(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseRelease(w->ImageControl(), Qt::LeftButton, {}, QPoint(40, 40));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(CompareFixture, CompareNumbersItsNodesListsTheMembersAndOpensTheWindow)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    ASSERT_TRUE(waitAllDrawn());
    form->UpdateActions();
    ASSERT_TRUE(form->action(Act::CompareGraphs1)->isEnabled());
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();

    TreeNode *folder = form->treeModel().compareFolder();
    ASSERT_TRUE(folder);
    QStringList tops;
    for (const auto &t : form->treeModel().topLevel())
        tops << t->text;
    EXPECT_EQ(tops, QStringList({"Compare", "A", "B"})); // the first top-level node
    TreeNode *c1 = compareNode(0);
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->text, QStringLiteral("Compare 1"));
    ASSERT_EQ(c1->children.size(), 2u);
    EXPECT_EQ(c1->children[0]->text, QStringLiteral("A/Run1"));
    EXPECT_EQ(c1->children[1]->text, QStringLiteral("B/Run2"));
    auto *rec = c1->record<TCompareNodeData>();
    EXPECT_EQ(rec->runs, runs);
    EXPECT_EQ(rec->state, NodeState::On);
    TCompareForm *w = compareWindow(*rec);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Compare 1"));
    EXPECT_EQ(form->MdiArea->subWindowList().size(), 3);

    // Member 1 took new colours; they are the run's, in its channel nodes too.
    const TreeNode *ch0 = RunTreeModel::FindChannelNode(*runs[1], chPumpAPressure);
    EXPECT_NE(ch0->record<TChildNodeData>()->color,
              RunTreeModel::FindChannelNode(*runs[0], chPumpAPressure)->record<TChildNodeData>()->color);
    EXPECT_EQ(ch0->record<TChildNodeData>()->color,
              form->windows().graph(runs[1]->windows[0])->ChannelColor(chPumpAPressure));

    // The composed picture shows each run's pump A pressure on top when it drew last (the
    // two runs are alike, so the one below is mostly hidden).
    ASSERT_TRUE(waitAllDrawn());
    const std::uint32_t colours[] = {form->windows().graph(runs[0]->windows[0])->ChannelColor(chPumpAPressure),
                                     ch0->record<TChildNodeData>()->color};
    for (int top : {0, 1}) {
        w->composition().Compose(&form->windows().graph(runs[std::size_t(top)]->windows[0])->canvas());
        const QImage p = w->Picture().convertToFormat(QImage::Format_RGB32);
        EXPECT_GT(countColor(p, ToQColor(colours[top])), 50) << "member " << top << " on top";
    }

    // A second Compare is number 2 (the compare window counts as no graph window).
    form->windows().FocusWindow(runs[0]->windows[0]);
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(compareNode(1));
    EXPECT_EQ(compareNode(1)->text, QStringLiteral("Compare 2"));
    EXPECT_EQ(compareNode(1)->children.size(), 2u);
}

// Plain mode, three alike runs: no member draws a shown channel black, and no two members
// share a colour for one channel (the channels without a tree node keep black in the
// windows and must not hand it on).
TEST_F(CompareFixture, ThreeAlikeRunsInPlainModeGetDistinctColoursAndNoBlack)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/RunA"), QStringLiteral("d/B/RunB"), QStringLiteral("d/C/RunC")});
    ASSERT_TRUE(waitAllDrawn());
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(compareNode(0));
    ASSERT_TRUE(compareWindow(*compareNode(0)->record<TCompareNodeData>()));
    std::vector<TMDIChild *> members;
    for (TViewNodeData *r : runs)
        members.push_back(form->windows().graph(r->windows[0]));
    int shownChannels = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (ch == chActivities || !members[0]->ChannelShown(ch))
            continue;
        ++shownChannels;
        for (std::size_t m = 0; m < members.size(); ++m) {
            EXPECT_NE(members[m]->ChannelColor(ch), 0u) << "member " << m << " channel " << ch;
            for (std::size_t n = m + 1; n < members.size(); ++n)
                EXPECT_NE(members[m]->ChannelColor(ch), members[n]->ChannelColor(ch))
                    << "members " << m << " and " << n << " channel " << ch;
        }
    }
    EXPECT_GE(shownChannels, 4); // both pumps' pressures and desired flows
}

// A run open in two windows is compared as two windows, as runscope-cli compare does with
// a folder named twice: each listing has its own window, and their colours differ.
TEST_F(CompareFixture, ARunOpenTwiceIsComparedAsItsTwoWindows)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/Run1")});
    form->navigation().GetRunWindow(runs[0]->node, true);
    QApplication::processEvents();
    ASSERT_NE(runs[0]->windows[0], WindowId::None);
    ASSERT_NE(runs[0]->windows[1], WindowId::None);
    ASSERT_TRUE(waitAllDrawn());
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    auto *rec = compareNode(0)->record<TCompareNodeData>();
    ASSERT_EQ(rec->runs, std::vector<TViewNodeData *>({runs[0], runs[0]}));
    TCompareForm *w = compareWindow(*rec);
    ASSERT_TRUE(w);
    TMDIChild *first = form->windows().graph(runs[0]->windows[0]);
    TMDIChild *second = form->windows().graph(runs[0]->windows[1]);
    EXPECT_NE(first->ChannelColor(chPumpAPressure), second->ChannelColor(chPumpAPressure));

    // Each window's drawing notice is its own member's: composing on the second window's
    // notice puts the second window's colour on top.
    ASSERT_TRUE(waitAllDrawn());
    w->composition().Compose(&second->canvas());
    const QImage p = w->Picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(p, ToQColor(second->ChannelColor(chPumpAPressure))), 50);
}

TEST_F(CompareFixture, SelectingAMemberMakesItTheOnlyActiveOne)
{
    start();
    openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    TreeNode *c = compareNode(0);
    clickNode(c->children[1].get());
    auto *rec = c->record<TCompareNodeData>();
    EXPECT_FALSE(RunTreeNavigation::CompareMemberActive(*rec, 0));
    EXPECT_TRUE(RunTreeNavigation::CompareMemberActive(*rec, 1));
    EXPECT_EQ(NodePicture(*c->children[0], false), imgRunInactive);
    clickNode(c);
    EXPECT_TRUE(RunTreeNavigation::CompareMemberActive(*rec, 0));
    EXPECT_TRUE(RunTreeNavigation::CompareMemberActive(*rec, 1));
}

TEST_F(CompareFixture, TheCompareWindowsPointerWorksTheActiveMembersViews)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    TreeNode *c = compareNode(0);
    TCompareForm *w = compareWindow(*c->record<TCompareNodeData>());
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitAllDrawn());
    auto view = [&](int member) {
        return form->windows().graph(runs[std::size_t(member)]->windows[0])->canvas().requestedView();
    };

    // The compare node selected: a rubber band zooms every member alike.
    const ViewParams before0 = view(0), before1 = view(1);
    dragOn(w, QPoint(30, 30), QPoint(130, 130));
    EXPECT_LT(view(0).xScale, before0.xScale); // fewer seconds per pixel
    EXPECT_LT(view(1).xScale, before1.xScale);
    EXPECT_EQ(view(0).xScale, view(1).xScale);
    EXPECT_EQ(view(0).xOffset, view(1).xOffset);

    // One member selected: only it follows the pointer.
    clickNode(c->children[1].get());
    ASSERT_TRUE(waitAllDrawn());
    const ViewParams kept = view(0), moved = view(1);
    dragOn(w, QPoint(20, 20), QPoint(60, 60));
    EXPECT_EQ(view(0).xScale, kept.xScale);
    EXPECT_EQ(view(0).xOffset, kept.xOffset);
    EXPECT_LT(view(1).xScale, moved.xScale);
}

TEST_F(CompareFixture, ClosedWindowsReopen)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    TreeNode *c = compareNode(0);
    auto *rec = c->record<TCompareNodeData>();
    TCompareForm *w = compareWindow(*rec);
    ASSERT_TRUE(w);

    // A member's graph window closed: using the compare window opens one again.
    form->windows().CloseWindow(runs[1]->windows[0]);
    QApplication::processEvents();
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*runs[1]), 0);
    pressOn(w);
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*runs[1]), 1);
    ASSERT_TRUE(waitAllDrawn());

    // The compare window closed: the node shows it and selecting it reopens the window.
    form->windows().CloseWindow(rec->window);
    QApplication::processEvents();
    EXPECT_EQ(rec->state, NodeState::Off);
    EXPECT_EQ(rec->window, WindowId::None);
    EXPECT_EQ(NodePicture(*c, false), imgCompareClosed);
    clickNode(runNode("A", "Run1"));
    clickNode(c);
    EXPECT_EQ(rec->state, NodeState::On);
    EXPECT_TRUE(compareWindow(*rec));
}

TEST_F(CompareFixture, RemovingAMemberRunRemovesItsComparesAndClosesTheirWindows)
{
    start();
    const auto runs = openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2"), QStringLiteral("d/B/Run3")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    QPointer<TCompareForm> w = compareWindow(*compareNode(0)->record<TCompareNodeData>());
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitAllDrawn());
    clickNode(runNode("B", "Run2"));
    form->action(Act::EditDelete1)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(w);
    EXPECT_FALSE(form->treeModel().compareFolder());
    EXPECT_EQ(windowTitles(), QStringList({"A/Run1  (1)", "B/Run3  (1)"}));
}

TEST_F(CompareFixture, PrintAllPrintsEveryWindowAfterOneDialog)
{
    ScriptedPrintService service(dir.path() + QStringLiteral("/print"));
    printing = &service;
    start();
    openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2"), QStringLiteral("d/B/Run3")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(waitAllDrawn());
    ASSERT_EQ(form->MdiArea->subWindowList().size(), 4);
    form->UpdateActions();
    ASSERT_TRUE(form->action(Act::FilePrintAll)->isEnabled());
    form->action(Act::FilePrintAll)->trigger();
    EXPECT_EQ(service.dialogs, 1);
    ASSERT_EQ(service.files.size(), 4u);
    for (const QString &file : service.files)
        EXPECT_EQ(pdfPageSizes(file).size(), 1u) << file.toStdString();

    // Cancelled: nothing printed.
    service.answers = {false};
    form->action(Act::FilePrintAll)->trigger();
    EXPECT_EQ(service.dialogs, 2);
    EXPECT_EQ(service.files.size(), 4u);

    // "Print..." prints the active window once.
    form->action(Act::FilePrint)->trigger();
    EXPECT_EQ(service.dialogs, 3);
    EXPECT_EQ(service.files.size(), 5u);
}

namespace {
// A printer that refuses every job, as on a machine without a printer queue.
struct RefusingPrintService : PrintService {
    int dialogs = 0;
    bool ShowDialog(QWidget *) override
    {
        ++dialogs;
        printer().setOutputFormat(QPrinter::PdfFormat);
        printer().setOutputFileName(QString());
        return true;
    }
};
} // namespace

TEST_F(CompareFixture, APrintJobThatCannotStartShowsOneErrorBox)
{
    RefusingPrintService service;
    printing = &service;
    start();
    openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    ASSERT_TRUE(waitAllDrawn());
    form->UpdateActions();
    form->action(Act::FilePrint)->trigger();
    ASSERT_EQ(script.errors.size(), 1);
    EXPECT_TRUE(script.errors[0].contains(QStringLiteral("Print to File (PDF)"))) << script.errors[0].toStdString();

    // Print All stops at the first refused job: one box, not one per window.
    form->action(Act::FilePrintAll)->trigger();
    EXPECT_EQ(service.dialogs, 2);
    EXPECT_EQ(script.errors.size(), 2);
    EXPECT_EQ(service.jobsPrinted(), 2);
}

TEST_F(CompareFixture, DuringADragTheCompareWindowShowsTheMembersPointerShape)
{
    start();
    openRuns({QStringLiteral("d/A/Run1"), QStringLiteral("d/B/Run2")});
    form->action(Act::CompareGraphs1)->trigger();
    QApplication::processEvents();
    TCompareForm *w = compareWindow(*compareNode(0)->record<TCompareNodeData>());
    ASSERT_TRUE(w);
    ASSERT_TRUE(waitAllDrawn());
    QWidget *image = w->ImageControl();
    EXPECT_EQ(image->cursor().shape(), Qt::CrossCursor);
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(image->cursor().shape(), Qt::OpenHandCursor); // panning, as in the member's own window
    QMouseEvent move(QEvent::MouseMove, QPointF(80, 90), image->mapToGlobal(QPointF(80, 90)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(image, &move);
    EXPECT_EQ(image->cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(80, 90));
    EXPECT_EQ(image->cursor().shape(), Qt::CrossCursor);
    // The member's own window shows the cross-hair again, not the drag's hand.
    for (TMDIChild *g : form->windows().graphWindows())
        EXPECT_EQ(g->pointer().shape(), PointerShape::Cross);
}
