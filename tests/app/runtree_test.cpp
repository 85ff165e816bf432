#include "fakewindows.h"
#include "runtree.h"
#include "channels.h"

#include "ziptools.h"

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

struct TreeFixture : ::testing::Test {
    StartupModes modes;
    ColorProfile profile = ColorProfile::Defaults();
    RunTree tree{modes, profile};
    FakeWindowOps ops{tree};

    void SetUp() override { tree.setWindowOps(&ops); }

    static QStringList childTexts(const TreeNode *n)
    {
        QStringList texts;
        for (const auto &c : n->children)
            texts << c->text;
        return texts;
    }
    TreeNode *channelNode(TreeNode *run, int channel)
    {
        return RunTree::FindChannelNode(*run->record<TViewNodeData>(), channel);
    }
    bool shownInTree(TreeNode *run, int channel)
    {
        return channelNode(run, channel)->record<TChildNodeData>()->state == imgChannelShown;
    }
};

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
    TreeNode *run = tree.AddRunNode(QString::fromLatin1(c.path));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->parent->text, QString::fromLatin1(c.folderNode));
    EXPECT_EQ(run->text, QString::fromLatin1(c.runNode));
    EXPECT_EQ(run->record<TViewNodeData>()->name, QString::fromLatin1(c.recordName));
    EXPECT_EQ(run->record<TViewNodeData>()->folder, QString::fromLatin1(c.folder));
    EXPECT_EQ(run->record<TViewNodeData>()->node, run);
    EXPECT_EQ(run->image, imgRunNoWindow);
    EXPECT_EQ(run->selectedImage, imgRunActive);
    EXPECT_EQ(run->parent->image, imgFolder);
}

INSTANTIATE_TEST_SUITE_P(Paths, RunNodePaths, ::testing::Values(
    PathCase{"/data/LogFiles/Run1/Pump A.txt", "LogFiles", "Run1", "LogFiles/Run1", "/data/LogFiles/Run1"},
    PathCase{"/inst7/maintenanceLog/Flush2/Pump A.txt", "inst7/maintenanceLog", "Flush2", "inst7/maintenanceLog/Flush2",
             "/inst7/maintenanceLog/Flush2"},
    PathCase{"/x/MaintenanceLog/R/Pump A.txt", "x/MaintenanceLog", "R", "x/MaintenanceLog/R", "/x/MaintenanceLog/R"},
    PathCase{"C:/Pump A.txt", "LogFiles", "C:", "LogFiles/C:", "C:"},
    PathCase{"/data/R1/flowADesiredLog.txt", "data", "R1", "data/R1", "/data/R1"}));

TEST_F(TreeFixture, ChannelNodesFollowTheModeAndTheProfile)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    EXPECT_EQ(childTexts(run), strings({"Activities", "Pump A pressure", "Pump A desired flow", "Flow sensor A",
                                            "Pump B pressure", "Pump B desired flow", "Flow sensor B", "Pump S pressure",
                                            "Pump S desired flow", "Autosampler load/temp."}));
    QStringList shown;
    for (const auto &c : run->children)
        if (c->record<TChildNodeData>()->state == imgChannelShown)
            shown << c->text;
    EXPECT_EQ(shown, strings({"Pump A pressure", "Pump A desired flow", "Pump B pressure", "Pump B desired flow"}));
    EXPECT_EQ(channelNode(run, chPumpAPressure)->record<TChildNodeData>()->color, 0x0000FFu);
    EXPECT_EQ(channelNode(run, chPumpBPressure)->record<TChildNodeData>()->color, 0xFF0000u);
    EXPECT_EQ(channelNode(run, chPumpADesiredFlow)->record<TChildNodeData>()->color, 0x000080u);
    EXPECT_EQ(channelNode(run, chPumpBDesiredFlow)->record<TChildNodeData>()->color, 0x800000u);

    modes.expertMode = true;
    modes.dtfMode = true;
    TreeNode *run2 = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    EXPECT_EQ(childTexts(run2), strings({"Activities", "Pump A pressure", "Pump A desired flow", "Pump A forward flow",
                                             "Flow sensor A", "Pump B pressure", "Pump B desired flow", "Pump B forward flow",
                                             "Flow sensor B", "Pump S pressure", "Pump S desired flow", "Pump S forward flow",
                                             "Temperature 1", "Temperature 2", "Temperature 3", "Autosampler load/temp."}));
}

TEST_F(TreeFixture, SameRunIsListedOnceAndNamesCompareCaseSensitively)
{
    TreeNode *a = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    EXPECT_EQ(tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/commandLog.txt")), a);
    tree.AddRunNode(QStringLiteral("/d/LogFiles/run1/Pump A.txt"));
    tree.AddRunNode(QStringLiteral("/e/other/Run1/Pump A.txt"));
    tree.AddRunNode(QStringLiteral("/d/LogFiles/Alpha/Pump A.txt"));
    ASSERT_EQ(tree.topLevel().size(), 2u);
    EXPECT_EQ(childTexts(tree.findTopLevel(QStringLiteral("LogFiles"))), strings({"Alpha", "run1", "Run1"}));
    EXPECT_EQ(childTexts(tree.findTopLevel(QStringLiteral("other"))), strings({"Run1"}));
}

TEST_F(TreeFixture, SelectingARunOpensAndLoadsItsWindow)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run);
    ASSERT_EQ(ops.windows.size(), 1u);
    FakeWindow *w = ops.windows[0].get();
    EXPECT_EQ(w->caption, QStringLiteral("LogFiles/Run1  (1)"));
    EXPECT_EQ(w->loadedFolder, QStringLiteral("/d/LogFiles/Run1"));
    EXPECT_TRUE(w->shown[chPumpAPressure]);
    EXPECT_FALSE(w->shown[chPumpSPressure]);
    EXPECT_EQ(w->colors[chPumpBPressure], 0xFF0000u);
    EXPECT_EQ(w->shown.count(chPumpAForwardFlow), 0u); // no node in plain mode: window keeps its default
    EXPECT_EQ(run->record<TViewNodeData>()->windows[0], FakeWindowOps::handle(w));
    EXPECT_EQ(run->image, imgRunActive);
    EXPECT_EQ(run->parent->image, imgFolderActive);
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (1)"));
}

TEST_F(TreeFixture, CtrlOpensASecondWindowAndNeverAThird)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    TreeNode *other = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    tree.Select(run);
    tree.Select(other);
    tree.ctrlHeld = true;
    tree.Select(run);
    ASSERT_EQ(ops.windows.size(), 3u);
    EXPECT_EQ(ops.windows[2]->caption, QStringLiteral("LogFiles/Run1  (2)"));
    auto *rec = run->record<TViewNodeData>();
    EXPECT_EQ(RunTree::CountRunWindows(*rec), 2);

    tree.ctrlHeld = false;
    tree.Select(other);
    tree.ctrlHeld = true;
    tree.Select(run); // Ctrl with two windows: the second
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (2)"));
    tree.ctrlHeld = false;
    tree.Select(other);
    tree.Select(run);
    EXPECT_EQ(ops.log.last(), QStringLiteral("focus LogFiles/Run1  (1)"));
    EXPECT_EQ(ops.windows.size(), 3u);
}

TEST_F(TreeFixture, RunOfTheOlderFileSetIsRemovedWithItsLoneFolder)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/Old/Run1/Pump A.txt"));
    tree.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    ops.nextDataLoaded = false;
    tree.Select(run);
    EXPECT_FALSE(tree.findTopLevel(QStringLiteral("Old")));
    EXPECT_TRUE(ops.windows[0]->closed);
    EXPECT_EQ(tree.selected(), nullptr);
}

TEST_F(TreeFixture, LeftClickFlipsAChannelInEveryWindowOfTheRun)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run);
    tree.ctrlHeld = true;
    tree.Select(run->parent);
    tree.Select(run);
    tree.ctrlHeld = false;
    ASSERT_EQ(ops.windows.size(), 2u);
    TreeNode *pumpS = channelNode(run, chPumpSPressure);
    tree.Select(pumpS);
    EXPECT_TRUE(shownInTree(run, chPumpSPressure));
    EXPECT_EQ(pumpS->image, imgChannelShown);
    EXPECT_TRUE(ops.windows[0]->shown[chPumpSPressure]);
    EXPECT_TRUE(ops.windows[1]->shown[chPumpSPressure]);
    EXPECT_EQ(tree.selected(), run); // the run's node takes the selection back
    tree.Select(pumpS);
    EXPECT_FALSE(ops.windows[0]->shown[chPumpSPressure]);
    EXPECT_FALSE(ops.windows[1]->shown[chPumpSPressure]);
}

TEST_F(TreeFixture, ChannelOfARunWithoutWindowOnlyChangesTheStoredState)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run->parent);
    tree.Select(channelNode(run, chFlowSensorA));
    EXPECT_TRUE(shownInTree(run, chFlowSensorA));
    EXPECT_TRUE(ops.windows.empty());
    tree.Select(run);
    ASSERT_EQ(ops.windows.size(), 1u);
    EXPECT_TRUE(ops.windows[0]->shown[chFlowSensorA]);
}

TEST_F(TreeFixture, RightClickSolosAChannel)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run);
    FakeWindow *w = ops.windows[0].get();
    tree.TreeViewRightClick(channelNode(run, chPumpSPressure)); // hidden: becomes the only one
    for (int ch : {chPumpAPressure, chPumpADesiredFlow, chPumpBPressure, chPumpBDesiredFlow}) {
        EXPECT_FALSE(shownInTree(run, ch)) << ch;
        EXPECT_FALSE(w->shown[ch]) << ch;
    }
    EXPECT_TRUE(shownInTree(run, chPumpSPressure));
    EXPECT_TRUE(w->shown[chPumpSPressure]);

    tree.Select(channelNode(run, chPumpBPressure)); // left click: shown too
    tree.TreeViewRightClick(channelNode(run, chPumpBPressure)); // shown: others go, it stays
    EXPECT_TRUE(shownInTree(run, chPumpBPressure));
    EXPECT_FALSE(shownInTree(run, chPumpSPressure));
    EXPECT_FALSE(w->shown[chPumpSPressure]);
    EXPECT_TRUE(w->shown[chPumpBPressure]);
}

TEST_F(TreeFixture, RemovingTheLastRunRemovesItsFolderAndItsCompares)
{
    TreeNode *r1 = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    TreeNode *r2 = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run2/Pump A.txt"));
    TreeNode *r3 = tree.AddRunNode(QStringLiteral("/d/Other/Run3/Pump A.txt"));
    tree.Select(r1);
    auto *d1 = r1->record<TViewNodeData>();
    auto *d2 = r2->record<TViewNodeData>();
    auto *d3 = r3->record<TViewNodeData>();
    TreeNode *c1 = tree.AddCompareNode(1, {d1, d2});
    tree.AddCompareNode(2, {d2, d3});
    tree.Select(c1);
    EXPECT_EQ(ops.log.last(), QStringLiteral("open Compare 1"));
    EXPECT_EQ(tree.selected(), c1);

    // Del on Run1: the run goes, with Compare 1 (its window closed)
    tree.Select(r1);
    tree.EditDelete1Execute();
    EXPECT_TRUE(ops.log.contains(QStringLiteral("close Compare 1")));
    EXPECT_TRUE(ops.windows[0]->closed);
    TreeNode *compare = tree.findTopLevel(QStringLiteral("Compare"));
    ASSERT_TRUE(compare);
    EXPECT_EQ(childTexts(compare), strings({"Compare 2"}));
    EXPECT_EQ(childTexts(tree.findTopLevel(QStringLiteral("LogFiles"))), strings({"Run2"}));

    // The only run of "Other": the folder goes, and "Compare" empties and goes too
    tree.Select(r3);
    tree.EditDelete1Execute();
    EXPECT_FALSE(tree.findTopLevel(QStringLiteral("Other")));
    EXPECT_FALSE(tree.findTopLevel(QStringLiteral("Compare")));
    tree.RemoveAllNodes();
    EXPECT_TRUE(tree.topLevel().empty());
    EXPECT_EQ(tree.rowCount(), 0);
}

TEST_F(TreeFixture, ClosingAWindowMarksTheRunInactive)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    tree.Select(run);
    tree.CloseAllTreeWindows();
    EXPECT_EQ(run->image, imgRunNoWindow);
    EXPECT_EQ(run->parent->image, imgFolder);
    EXPECT_EQ(tree.selected(), run->parent);
    EXPECT_EQ(RunTree::CountRunWindows(*run->record<TViewNodeData>()), 0);
}

TEST_F(TreeFixture, TextColoursMirrorLinesAndMissingData)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    EXPECT_EQ(tree.NodeTextColor(run, false), std::optional<std::uint32_t>(0));
    EXPECT_EQ(tree.NodeTextColor(run, true), std::nullopt);
    run->record<TViewNodeData>()->textColor = 255;
    EXPECT_EQ(tree.NodeTextColor(run, true), std::optional<std::uint32_t>(255));
    EXPECT_EQ(tree.NodeTextColor(channelNode(run, chPumpBPressure), false), std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(tree.NodeTextColor(run->parent, false), std::nullopt);
    // compare-run nodes take the first shown channel after "Activities"
    TreeNode *c = tree.AddCompareNode(1, {run->record<TViewNodeData>()});
    EXPECT_EQ(tree.NodeTextColor(c->firstChild(), false), std::optional<std::uint32_t>(0x0000FF));
    tree.TreeViewRightClick(channelNode(run, chFlowSensorB));
    EXPECT_EQ(tree.NodeTextColor(c->firstChild(), false), std::optional<std::uint32_t>(0x00FF00));
}

TEST_F(TreeFixture, CaptionAndSourceReachTheChannelNodes)
{
    TreeNode *run = tree.AddRunNode(QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    auto *rec = run->record<TViewNodeData>();
    tree.SetChannelCaption(*rec, chAutosampler, QStringLiteral("Autosampler load [N]"));
    tree.SetChannelSource(*rec, chPumpAPressure, QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
    EXPECT_EQ(channelNode(run, chAutosampler)->text, QStringLiteral("Autosampler load [N]"));
    EXPECT_EQ(channelNode(run, chPumpAPressure)->record<TChildNodeData>()->sourceFile,
              QStringLiteral("/d/LogFiles/Run1/Pump A.txt"));
}

TEST_F(TreeFixture, ItemModelFollowsSortsAndRemovals)
{
    tree.AddRunNode(QStringLiteral("/d/Zeta/Run1/Pump A.txt"));
    tree.AddRunNode(QStringLiteral("/d/Alpha/Run9/Pump A.txt"));
    tree.AddRunNode(QStringLiteral("/d/Alpha/Run2/Pump A.txt"));
    tree.SortTopLevel();
    ASSERT_EQ(tree.rowCount(), 2);
    const QModelIndex alpha = tree.index(0, 0);
    EXPECT_EQ(tree.data(alpha).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(tree.data(tree.index(1, 0, alpha)).toString(), QStringLiteral("Run9"));
    EXPECT_EQ(tree.parent(tree.index(1, 0, alpha)), alpha);
    EXPECT_EQ(tree.rowCount(tree.index(0, 0, alpha)), 10);
}

} // namespace
