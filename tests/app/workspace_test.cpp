// The run workspace without a screen: the tree opens run and compare windows through it,
// a compare window's member look-ups open nothing, and closing lets the records forget.
#include "app/offscreenframe.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "app/workspace.h"
#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/compare/comparecomposition.h"
#include "rungenerator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace runscope;

namespace {

// Each test gets its own temporary folder, tree model and offscreen frame. The members are
// declared in dependency order: the model is built after the modes and profile it takes, and the
// navigation after the model.
struct Workspace : ::testing::Test {
    QTemporaryDir dir;
    StartupModes modes;
    ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model{modes, profile};
    RunTreeNavigation tree{model};
    KeyState keys;
    ScriptedPorts ports;
    // Built in SetUp rather than as an initialised member, so it comes into being after every
    // member its context refers to.
    std::unique_ptr<OffscreenFrame> frame;

    void SetUp() override
    {
        // The frame's context refers to the navigation, scripted ports, modes and key state, so
        // these must outlive it. The tree is then pointed at the frame's workspace, which is how
        // selecting a node opens a window.
        frame = std::make_unique<OffscreenFrame>(
            RunWindowContext{tree, ports, modes, keys, {}, {}, {}, {}, {}, {}, {}, {}}, QSize(400, 300));
        tree.setWindowOps(&frame->workspace());
    }
    // Drops the frame, and the windows in it, while the model, navigation and ports it refers to
    // still exist.
    void TearDown() override { frame.reset(); }
    RunWorkspace &workspace() { return frame->workspace(); }
    // Generates a 600-second run under L/<name> in the temporary folder and adds its "Pump A.txt"
    // log as a run node. Distinct names keep the runs in separate folders.
    TreeNode *addRun(const QString &name)
    {
        rungen::RunOptions opts;
        opts.durationSeconds = 600;
        const QString folder = dir.filePath(QStringLiteral("L/") + name);
        rungen::generateRun(opts, folder);
        return model.AddRunNode(folder + QStringLiteral("/Pump A.txt"));
    }
};

TEST_F(Workspace, SelectingARunOpensLoadsAndDrawsItsWindowWithTheTreesChannels)
{
    TreeNode *node = addRun(QStringLiteral("Run1"));
    // Selection goes through the workspace set in SetUp, which opens the window and stores its id
    // in the record's first window slot.
    tree.Select(node, false);
    const WindowId id = node->record<TViewNodeData>()->windows[0];
    GraphCanvas *canvas = workspace().canvas(id);
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(workspace().DataLoaded(id));
    // Waits up to 30 s for a finished drawing; each channel's visibility and colour must then
    // match its child node in the tree.
    ASSERT_TRUE(WaitUntilDrawn(*canvas, 30000));
    for (const auto &child : node->children) {
        const auto *ch = child->record<TChildNodeData>();
        EXPECT_EQ(canvas->ChannelShown(ch->channel), ch->shown()) << ch->channel;
        EXPECT_EQ(canvas->ChannelColor(ch->channel), ch->color) << ch->channel;
    }
    // Closing: the run's record forgets the window and the workspace lets it go.
    workspace().CloseWindow(id);
    // The record's slot is reset to None, so a later selection would open a fresh window rather
    // than reuse the closed id.
    EXPECT_EQ(node->record<TViewNodeData>()->windows[0], WindowId::None);
    EXPECT_EQ(workspace().canvas(id), nullptr);
}

TEST_F(Workspace, CompareMembersAreLookedUpWithoutOpeningAndOpenedOnlyWhenAsked)
{
    TreeNode *a = addRun(QStringLiteral("Run1"));
    TreeNode *b = addRun(QStringLiteral("Run2"));
    const WindowId wa = workspace().OpenRunWindow(a);
    const WindowId wb = workspace().OpenRunWindow(b);
    ASSERT_NE(wa, WindowId::None);
    ASSERT_NE(wb, WindowId::None);
    // The compare node owns one window; its host answers for each member by position, 0 for the
    // first record and 1 for the second.
    const TreeNode *compareNode = tree.CompareGraphs1Execute({a->record<TViewNodeData>(), b->record<TViewNodeData>()});
    const WindowId wc = compareNode->record<TCompareNodeData>()->window;
    CompareWindowHost *members = workspace().compareHost(wc);
    ASSERT_NE(members, nullptr);
    ASSERT_NE(workspace().composition(wc), nullptr);
    EXPECT_EQ(members->openMember(0), workspace().canvas(wa));
    EXPECT_EQ(members->openMember(1), workspace().canvas(wb));
    // Looking members up must return the very canvases opened above, not new windows.
    ASSERT_TRUE(WaitUntilDrawn({workspace().canvas(wa), workspace().canvas(wb)}, 30000));

    workspace().CloseWindow(wb);
    const TreeNode *selected = model.selected();
    EXPECT_EQ(members->openMember(1), nullptr); // a look-up: nothing opens, nothing selected
    EXPECT_EQ(model.selected(), selected);
    EXPECT_EQ(b->record<TViewNodeData>()->windows[0], WindowId::None);

    GraphCanvas *reopened = members->ensureMemberWindow(1); // the action opens it as a selection
    ASSERT_NE(reopened, nullptr);
    // The reopened window's id is written back into the run's record, so looking it up there
    // yields the same canvas.
    EXPECT_EQ(reopened, workspace().canvas(b->record<TViewNodeData>()->windows[0]));
    EXPECT_TRUE(reopened->dataLoaded());
}

TEST_F(Workspace, AFinishedDrawingReachesTheCompareComposition)
{
    TreeNode *a = addRun(QStringLiteral("Run1"));
    TreeNode *b = addRun(QStringLiteral("Run2"));
    workspace().OpenRunWindow(a);
    workspace().OpenRunWindow(b);
    const TreeNode *compareNode = tree.CompareGraphs1Execute({a->record<TViewNodeData>(), b->record<TViewNodeData>()});
    CompareComposition *composition = workspace().composition(compareNode->record<TCompareNodeData>()->window);
    ASSERT_NE(composition, nullptr);
    int composed = 0;
    // Counts every picture change of the composition; the workspace's drawingFinished signal is
    // recorded separately to show that both windows reported.
    QObject::connect(composition, &CompareComposition::PictureChanged, [&composed] { ++composed; });
    std::vector<WindowId> drawn;
    QObject::connect(&workspace(), &RunWorkspace::drawingFinished, [&drawn](WindowId id) { drawn.push_back(id); });
    const WindowId wa = a->record<TViewNodeData>()->windows[0];
    const WindowId wb = b->record<TViewNodeData>()->windows[0];
    // Both draw again now, whatever they had drawn before the compare opened.
    workspace().canvas(wa)->RequestRedraw(RedrawRequest::All().Now());
    workspace().canvas(wb)->RequestRedraw(RedrawRequest::All().Now());
    ASSERT_TRUE(WaitUntilDrawn({workspace().canvas(wa), workspace().canvas(wb)}, 30000));
    // At least one finished drawing went on into the composed compare picture.
    EXPECT_GT(composed, 0);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), wa), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), wb), drawn.end());
}

} // namespace

// Loading renames the autosampler's channel node after its log's heading; the window's
// captions (value read-out, exported columns, ticket report) follow the tree.
TEST_F(Workspace, TheWindowCaptionsAChannelAsTheTreeShowsIt)
{
    rungen::RunOptions opts;
    opts.durationSeconds = 600;
    opts.autosamplerQuantity = rungen::AutosamplerQuantity::LoadNewton;
    const QString folder = dir.filePath(QStringLiteral("L/Run1"));
    rungen::generateRun(opts, folder);
    TreeNode *node = model.AddRunNode(folder + QStringLiteral("/Pump A.txt"));
    // Opening loads the data at once, before the caption checks below.
    const WindowId id = workspace().OpenRunWindow(node);
    GraphCanvas *canvas = workspace().canvas(id);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(canvas->dataLoaded());
    const TreeNode *autosampler = RunTreeModel::FindChannelNode(*node->record<TViewNodeData>(), chAutosampler);
    ASSERT_NE(autosampler, nullptr);
    // The node's text now comes from the autosampler log's heading for a load quantity, not from
    // the default channel name.
    EXPECT_EQ(autosampler->text, QStringLiteral("Autosampler load [N]"));
    EXPECT_EQ(canvas->host().channelCaptionOf(chAutosampler), QStringLiteral("Autosampler load [N]"));
    // A channel without a renamed node keeps its usual caption.
    EXPECT_EQ(canvas->host().channelCaptionOf(chPumpAPressure), QStringLiteral("Pump A pressure"));
}
