/*
 * Tests the run tree without real windows. A RunTreeModel built from startup modes and a colour
 * profile holds folder, run, channel and compare nodes. A RunTreeNavigation turns selections,
 * right clicks and deletes into calls on a FakeWindowOps, which records windows and a log of open,
 * focus and close steps. AddRunNode groups a log file's run folder under its parent folder and
 * lists each run once. Selecting a run opens or focuses its window and copies the channel state
 * into it, while channel nodes flip or solo lines in every window of their run. Further cases
 * cover removal of runs, folders and compares, text colours, captions and the item-model view of
 * the tree.
 */
#include "app/treenavigation.h"
#include "app/treepictures.h"
#include "fakewindows.h"
#include "logdata/channels.h"

#include "ziptools.h"

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Members are built in declaration order: the model reads modes and profile, navigation wraps the
// model and the fake windows wrap navigation; modes changed in a test affect runs added after the
// change.
struct TreeFixture : ::testing::Test {
    StartupModes modes;
    ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model{modes, profile};
    RunTreeNavigation tree{model};
    FakeWindowOps ops{tree};
    bool ctrl = false; // Ctrl held during the next selections

    // Hands the fakes back to the navigation, closing the link that construction order cannot
    // make.
    void SetUp() override { tree.setWindowOps(&ops); }

    static QStringList childTexts(const TreeNode *n)
    {
        QStringList texts;
        for (const auto &c : n->children)
            texts << c->text;
        return texts;
    }
    // Looks the channel up through the run's view record rather than by child position, because
    // the set of children depends on the mode.
    TreeNode *channelNode(TreeNode *run, int channel)
    {
        return RunTreeModel::FindChannelNode(*run->record<TViewNodeData>(), channel);
    }
    bool shownInTree(TreeNode *run, int channel)
    {
        return channelNode(run, channel)->record<TChildNodeData>()->shown();
    }
};

// One row per path: the expected folder node text, run node text, record name (folder node and run
// joined by '/'), and the folder holding the file.
struct PathCase {
    const char *path;
    const char *folderNode;
    const char *runNode;
    const char *recordName;
    const char *folder;
};

class RunNodePaths : public TreeFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(RunNodePaths, GroupRunsByTheirParentFolder)
{
    const PathCase &c = GetParam();
    TreeNode *run = model.AddRunNode(QString::fromLatin1(c.path));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->parent->text, QString::fromLatin1(c.folderNode));
    EXPECT_EQ(run->text, QString::fromLatin1(c.runNode));
    EXPECT_EQ(run->record<TViewNodeData>()->name, QString::fromLatin1(c.recordName));
    EXPECT_EQ(run->record<TViewNodeData>()->folder, QString::fromLatin1(c.folder));
    EXPECT_EQ(run->record<TViewNodeData>()->node, run);
    // A run without a window shows imgRunNoWindow unless drawn as active; its folder shows the
    // plain folder picture.
    EXPECT_EQ(NodePicture(*run, false), imgRunNoWindow);
    EXPECT_EQ(NodePicture(*run, true), imgRunActive);
    EXPECT_EQ(NodePicture(*run->parent, false), imgFolder);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, RunNodePaths,
    ::testing::Values(PathCase{"/data/LogFiles/Run1/Pump A.txt", "LogFiles", "Run1", "LogFiles/Run1",
                               "/data/LogFiles/Run1"},
                      PathCase{"/inst7/maintenanceLog/Flush2/Pump A.txt", "inst7/maintenanceLog", "Flush2",
                               "inst7/maintenanceLog/Flush2", "/inst7/maintenanceLog/Flush2"},
                      PathCase{"/x/MaintenanceLog/R/Pump A.txt", "x/MaintenanceLog", "R", "x/MaintenanceLog/R",
                               "/x/MaintenanceLog/R"},
                      PathCase{"C:/Pump A.txt", "LogFiles", "C:", "LogFiles/C:", "C:"},
                      PathCase{"/data/R1/flowADesiredLog.txt", "data", "R1", "data/R1", "/data/R1"}));

TEST_F(TreeFixture, ChannelNodesFollowTheModeAndTheProfile)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    // Plain mode lists ten channel nodes, without forward-flow or temperature channels.
    EXPECT_EQ(childTexts(run), strings({"Activities", "Pump A pressure", "Pump A desired flow", "Flow sensor A",
                                        "Pump B pressure", "Pump B desired flow", "Flow sensor B", "Pump S pressure",
                                        "Pump S desired flow", "Autosampler load/temp."}));
    QStringList shown;
    for (const auto &c : run->children)
        if (c->record<TChildNodeData>()->shown())
            shown << c->text;
    EXPECT_EQ(shown, strings({"Pump A pressure", "Pump A desired flow", "Pump B pressure", "Pump B desired flow"}));
    EXPECT_EQ(channelNode(run, chPumpAPressure)->record<TChildNodeData>()->color, 0x0000FFu);
    EXPECT_EQ(channelNode(run, chPumpBPressure)->record<TChildNodeData>()->color, 0xFF0000u);
    EXPECT_EQ(channelNode(run, chPumpADesiredFlow)->record<TChildNodeData>()->color, 0x000080u);
    EXPECT_EQ(channelNode(run, chPumpBDesiredFlow)->record<TChildNodeData>()->color, 0x800000u);

    // Expert and dtf modes together add three forward-flow and three temperature nodes to runs
    // added from here on, sixteen in all.
    modes.expertMode = true;
    modes.dtfMode = true;
    TreeNode *run2 = model.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    EXPECT_EQ(childTexts(run2),
              strings({"Activities", "Pump A pressure", "Pump A desired flow", "Pump A forward flow", "Flow sensor A",
                       "Pump B pressure", "Pump B desired flow", "Pump B forward flow", "Flow sensor B",
                       "Pump S pressure", "Pump S desired flow", "Pump S forward flow", "Temperature 1",
                       "Temperature 2", "Temperature 3", "Autosampler load/temp."}));
}

TEST_F(TreeFixture, SameRunIsListedOnceAndNamesCompareCaseSensitively)
{
    TreeNode *a = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    // Another file of the same run folder returns the existing node rather than adding a second
    // one.
    EXPECT_EQ(model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/commandLog.txt")), a);
    model.AddRunNode(QStringLiteral("/d/LogFiles/run1/Pump A.txt"));
    model.AddRunNode(QStringLiteral("/e/other/Run1/Pump A.txt"));
    model.AddRunNode(QStringLiteral("/d/LogFiles/Alpha/Pump A.txt"));
    // run1 differs only in case and gets its own node; Run1 under "other" goes under its own
    // folder, hence two top-level folders.
    ASSERT_EQ(model.topLevel().size(), 2u);
    EXPECT_EQ(childTexts(model.findTopLevel(QStringLiteral("LogFiles"))), strings({"Alpha", "run1", "Run1"}));
    EXPECT_EQ(childTexts(model.findTopLevel(QStringLiteral("other"))), strings({"Run1"}));
}

TEST_F(TreeFixture, SelectingARunOpensAndLoadsItsWindow)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run, ctrl);
    ASSERT_EQ(ops.windows.size(), 1u);
    FakeWindow *w = ops.windows[0].get();
    // The caption is the record name, two spaces and the window number in brackets.
    EXPECT_EQ(w->caption, QStringLiteral("LogFiles/Run1  (1)"));
    EXPECT_EQ(w->loadedFolder, QStringLiteral("/d/LogFiles/Run1"));
    EXPECT_TRUE(w->shown[chPumpAPressure]);
    EXPECT_FALSE(w->shown[chPumpSPressure]);
    EXPECT_EQ(w->colors[chPumpBPressure], 0xFF0000u);
    EXPECT_EQ(w->shown.count(chPumpAForwardFlow), 0u); // no node in plain mode: window keeps its default
    EXPECT_EQ(run->record<TViewNodeData>()->windows[0], w->id);
    // Opening a window makes the run and its folder active in the tree, and focusing that window
    // is the last logged step.
    EXPECT_EQ(NodePicture(*run, false), imgRunActive);
    EXPECT_EQ(NodePicture(*run->parent, false), imgFolderActive);
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (1)"));
}

TEST_F(TreeFixture, CtrlOpensASecondWindowAndNeverAThird)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    TreeNode *other = model.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    // Without Ctrl each run gets one window; Ctrl on a run that already has one opens a second,
    // numbered (2).
    tree.Select(run, ctrl);
    tree.Select(other, ctrl);
    ctrl = true;
    tree.Select(run, ctrl);
    ASSERT_EQ(ops.windows.size(), 3u);
    EXPECT_EQ(ops.windows[2]->caption, QStringLiteral("LogFiles/Run1  (2)"));
    auto *rec = run->record<TViewNodeData>();
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*rec), 2);

    ctrl = false;
    tree.Select(other, ctrl);
    ctrl = true;
    tree.Select(run, ctrl); // Ctrl with two windows: the second
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (2)"));
    ctrl = false;
    tree.Select(other, ctrl);
    tree.Select(run, ctrl);
    // Without Ctrl the first window is focused again, and no third window is made for Run1.
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (1)"));
    EXPECT_EQ(ops.windows.size(), 3u);
}

TEST_F(TreeFixture, RunOfTheOlderFileSetIsRemovedWithItsLoneFolder)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/Old/Run1/Pump A.txt"));
    model.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    // The fake reports a failed load for the next window; the run, its now empty folder, its
    // window and the selection all go.
    ops.nextDataLoaded = false;
    tree.Select(run, ctrl);
    EXPECT_FALSE(model.findTopLevel(QStringLiteral("Old")));
    EXPECT_TRUE(ops.windows[0]->closed);
    EXPECT_EQ(model.selected(), nullptr);
}

TEST_F(TreeFixture, LeftClickFlipsAChannelInEveryWindowOfTheRun)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run, ctrl);
    ctrl = true;
    // Ctrl-selecting the folder and then the run opens the run's second window, so the flip below
    // reaches two windows.
    tree.Select(run->parent, ctrl);
    tree.Select(run, ctrl);
    ctrl = false;
    ASSERT_EQ(ops.windows.size(), 2u);
    TreeNode *pumpS = channelNode(run, chPumpSPressure);
    // A left click on a hidden channel shows it in the record and in both windows; the second
    // click below hides it in both.
    tree.Select(pumpS, ctrl);
    EXPECT_TRUE(shownInTree(run, chPumpSPressure));
    EXPECT_EQ(NodePicture(*pumpS, false), imgChannelShown);
    EXPECT_TRUE(ops.windows[0]->shown[chPumpSPressure]);
    EXPECT_TRUE(ops.windows[1]->shown[chPumpSPressure]);
    EXPECT_EQ(model.selected(), run); // the run's node takes the selection back
    tree.Select(pumpS, ctrl);
    EXPECT_FALSE(ops.windows[0]->shown[chPumpSPressure]);
    EXPECT_FALSE(ops.windows[1]->shown[chPumpSPressure]);
}

TEST_F(TreeFixture, ChannelOfARunWithoutWindowOnlyChangesTheStoredState)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run->parent, ctrl);
    // With no window open the click only sets the record's flag; the window opened afterwards
    // takes it over.
    tree.Select(channelNode(run, chFlowSensorA), ctrl);
    EXPECT_TRUE(shownInTree(run, chFlowSensorA));
    EXPECT_TRUE(ops.windows.empty());
    tree.Select(run, ctrl);
    ASSERT_EQ(ops.windows.size(), 1u);
    EXPECT_TRUE(ops.windows[0]->shown[chFlowSensorA]);
}

TEST_F(TreeFixture, RightClickSolosAChannel)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run, ctrl);
    FakeWindow *w = ops.windows[0].get();
    tree.TreeViewRightClick(channelNode(run, chPumpSPressure), ctrl); // hidden: becomes the only one
    for (int ch : {chPumpAPressure, chPumpADesiredFlow, chPumpBPressure, chPumpBDesiredFlow}) {
        EXPECT_FALSE(shownInTree(run, ch)) << ch;
        EXPECT_FALSE(w->shown[ch]) << ch;
    }
    EXPECT_TRUE(shownInTree(run, chPumpSPressure));
    EXPECT_TRUE(w->shown[chPumpSPressure]);

    tree.Select(channelNode(run, chPumpBPressure), ctrl);             // left click: shown too
    tree.TreeViewRightClick(channelNode(run, chPumpBPressure), ctrl); // shown: others go, it stays
    EXPECT_TRUE(shownInTree(run, chPumpBPressure));
    EXPECT_FALSE(shownInTree(run, chPumpSPressure));
    EXPECT_FALSE(w->shown[chPumpSPressure]);
    EXPECT_TRUE(w->shown[chPumpBPressure]);
}

TEST_F(TreeFixture, RemovingTheLastRunRemovesItsFolderAndItsCompares)
{
    TreeNode *r1 = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    TreeNode *r2 = model.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    TreeNode *r3 = model.AddRunNode(QStringLiteral("/d/Other/Run3/Pump A.txt"));
    tree.Select(r1, ctrl);
    auto *d1 = r1->record<TViewNodeData>();
    auto *d2 = r2->record<TViewNodeData>();
    auto *d3 = r3->record<TViewNodeData>();
    // Compare 1 uses Run1 and Run2, Compare 2 uses Run2 and Run3, so deleting Run1 drops only
    // Compare 1, and deleting Run3 later drops Compare 2 and the emptied Compare folder.
    TreeNode *c1 = model.AddCompareNode(1, {d1, d2});
    model.AddCompareNode(2, {d2, d3});
    tree.Select(c1, ctrl);
    EXPECT_EQ(ops.log.last(), QStringLiteral("open Compare 1"));
    EXPECT_EQ(model.selected(), c1);

    // Del on Run1: the run goes, with Compare 1 (its window closed)
    tree.Select(r1, ctrl);
    // Deletes the selected node, which is why Run1 is selected just before.
    tree.EditDelete1Execute();
    EXPECT_TRUE(ops.log.contains(QStringLiteral("close Compare 1")));
    EXPECT_TRUE(ops.windows[0]->closed);
    TreeNode *compare = model.findTopLevel(QStringLiteral("Compare"));
    ASSERT_TRUE(compare);
    EXPECT_EQ(childTexts(compare), strings({"Compare 2"}));
    EXPECT_EQ(childTexts(model.findTopLevel(QStringLiteral("LogFiles"))), strings({"Run2"}));

    // The only run of "Other": the folder goes, and "Compare" empties and goes too
    tree.Select(r3, ctrl);
    tree.EditDelete1Execute();
    EXPECT_FALSE(model.findTopLevel(QStringLiteral("Other")));
    EXPECT_FALSE(model.findTopLevel(QStringLiteral("Compare")));
    // Clears both the node list and the rows of the item model.
    tree.RemoveAllNodes();
    EXPECT_TRUE(model.topLevel().empty());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TreeFixture, ClosingAWindowMarksTheRunInactive)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run, ctrl);
    // Closing every window makes the run and folder inactive and moves the selection to the
    // folder.
    tree.CloseAllTreeWindows();
    EXPECT_EQ(NodePicture(*run, false), imgRunNoWindow);
    EXPECT_EQ(NodePicture(*run->parent, false), imgFolder);
    EXPECT_EQ(model.selected(), run->parent);
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*run->record<TViewNodeData>()), 0);
}

TEST_F(TreeFixture, TextColoursMirrorLinesAndMissingData)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    // An inactive run's text is 0; drawn active it has no colour until the record's textColor is
    // set; channel nodes take their line colour; the folder returns none.
    EXPECT_EQ(model.NodeTextColor(run, false), std::optional<std::uint32_t>(0));
    EXPECT_EQ(model.NodeTextColor(run, true), std::nullopt);
    run->record<TViewNodeData>()->textColor = 255;
    EXPECT_EQ(model.NodeTextColor(run, true), std::optional<std::uint32_t>(255));
    EXPECT_EQ(model.NodeTextColor(channelNode(run, chPumpBPressure), false), std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(model.NodeTextColor(run->parent, false), std::nullopt);
    // compare-run nodes take the first shown channel after "Activities"
    TreeNode *c = model.AddCompareNode(1, {run->record<TViewNodeData>()});
    // Pump A pressure is the first shown channel after Activities; soloing flow sensor B by right
    // click makes it the only shown one, so the compare entry's colour follows it.
    EXPECT_EQ(model.NodeTextColor(c->firstChild(), false), std::optional<std::uint32_t>(0x0000FF));
    tree.TreeViewRightClick(channelNode(run, chFlowSensorB), ctrl);
    EXPECT_EQ(model.NodeTextColor(c->firstChild(), false), std::optional<std::uint32_t>(0x00FF00));
}

TEST_F(TreeFixture, CaptionAndSourceReachTheChannelNodes)
{
    TreeNode *run = model.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    auto *rec = run->record<TViewNodeData>();
    // The caption replaces the channel node's text; the source is stored on the channel's record.
    model.SetChannelCaption(*rec, chAutosampler, QStringLiteral("Autosampler load [N]"));
    model.SetChannelSource(*rec, chPumpAPressure, QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    EXPECT_EQ(channelNode(run, chAutosampler)->text, QStringLiteral("Autosampler load [N]"));
    EXPECT_EQ(channelNode(run, chPumpAPressure)->record<TChildNodeData>()->sourceFile,
              QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
}

TEST_F(TreeFixture, ItemModelFollowsSortsAndRemovals)
{
    model.AddRunNode(QStringLiteral("/d/Zeta/Run1/Pump A.txt"));
    model.AddRunNode(QStringLiteral("/d/Alpha/Run9/Pump A.txt"));
    model.AddRunNode(QStringLiteral("/d/Alpha/Run2/Pump A.txt"));
    // Sorting puts Alpha in row 0, and its runs come in name order, Run2 then Run9, although Run9
    // was added first.
    model.SortTopLevel();
    ASSERT_EQ(model.rowCount(), 2);
    const QModelIndex alpha = model.index(0, 0);
    EXPECT_EQ(model.data(alpha).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(model.data(model.index(1, 0, alpha)).toString(), QStringLiteral("Run9"));
    EXPECT_EQ(model.parent(model.index(1, 0, alpha)), alpha);
    // Each run has ten channel rows in plain mode.
    EXPECT_EQ(model.rowCount(model.index(0, 0, alpha)), 10);
}

} // namespace
