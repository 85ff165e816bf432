/*
 * Parameterised check of NodePicture, which picks a tree icon from a node's record type, its
 * activity and whether it is selected. Each case builds a root, a folder under it and, when the
 * case gives a record factory, one child under the folder. It then sets the activity on the node
 * under test and compares the returned picture. A null factory tests the folder itself, whose
 * picture also depends on holdsCompares.
 */
#include "app/treemodel.h"
#include "app/treepictures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace runscope;

namespace {

// One node below a folder node, in the state the case gives it.
struct PictureCase {
    // Label printed when the case fails.
    const char *what;
    std::function<std::unique_ptr<TNodeData>()> record; // none: the folder node itself
    NodeActivity activity;
    bool selected;
    int picture;
    // Set only by the folder cases; it makes the folder one that holds compares.
    bool holdsCompares = false;
};

class NodePictures : public ::testing::TestWithParam<PictureCase> {};

TEST_P(NodePictures, FollowTheNodeState)
{
    const PictureCase &c = GetParam();
    // The root gives the folder a parent, matching the shape of the real tree.
    TreeNode root;
    auto folder = std::make_unique<TreeNode>();
    folder->parent = &root;
    folder->holdsCompares = c.holdsCompares;
    TreeNode *node = folder.get();
    if (c.record) {
        auto child = std::make_unique<TreeNode>();
        child->parent = folder.get();
        child->data = c.record();
        node = child.get();
        // The raw pointer taken above stays valid after the move, because the folder's unique_ptr
        // still owns the child.
        folder->children.push_back(std::move(child));
    }
    root.children.push_back(std::move(folder));
    // Activity is set after linking, on the folder itself or on its child.
    node->activity = c.activity;
    EXPECT_EQ(NodePicture(*node, c.selected), c.picture) << c.what;
}

// Factories return lambdas so each run of a case builds a fresh record.
std::function<std::unique_ptr<TNodeData>()> channel(NodeState state, bool picking = false)
{
    return [=] {
        auto r = std::make_unique<TChildNodeData>();
        r->state = state;
        r->pickingColor = picking;
        return r;
    };
}

template <typename T> std::function<std::unique_ptr<TNodeData>()> recordOf()
{
    return [] { return std::make_unique<T>(); };
}

// For compare members the picture follows the member's own active flag; both of these cases leave
// activity Unmarked.
std::function<std::unique_ptr<TNodeData>()> member(bool active)
{
    return [=] {
        auto r = std::make_unique<TCompareChildNodeData>();
        r->active = active;
        return r;
    };
}

using A = NodeActivity;

// Selection turns an unmarked run into the active picture, and a closed run shows no window even
// when selected. Unmarked compares and compare folders show as active, and a compare folder is
// inactive only when marked so.
INSTANTIATE_TEST_SUITE_P(
    States, NodePictures,
    ::testing::Values(
        PictureCase{"new run folder", nullptr, A::Unmarked, false, imgFolder},
        PictureCase{"folder of the active run", nullptr, A::Active, true, imgFolderActive},
        PictureCase{"folder of an inactive run", nullptr, A::Inactive, false, imgFolder},
        PictureCase{"new compare folder", nullptr, A::Unmarked, false, imgCompareFolderActive, true},
        PictureCase{"compare folder, active", nullptr, A::Active, false, imgCompareFolderActive, true},
        PictureCase{"compare folder, inactive", nullptr, A::Inactive, false, imgCompareFolderInactive, true},
        PictureCase{"shown channel", channel(NodeState::On), A::Unmarked, false, imgChannelShown},
        PictureCase{"hidden channel, selected", channel(NodeState::Off), A::Unmarked, true, imgChannelHidden},
        PictureCase{"channel with its colour dialog open", channel(NodeState::On, true), A::Unmarked, false,
                    imgChannelColorDialog},
        PictureCase{"new run", recordOf<TViewNodeData>(), A::Unmarked, false, imgRunNoWindow},
        PictureCase{"new run, selected", recordOf<TViewNodeData>(), A::Unmarked, true, imgRunActive},
        PictureCase{"active run", recordOf<TViewNodeData>(), A::Active, false, imgRunActive},
        PictureCase{"inactive run", recordOf<TViewNodeData>(), A::Inactive, true, imgRunInactive},
        PictureCase{"run whose window closed, selected", recordOf<TViewNodeData>(), A::Closed, true, imgRunNoWindow},
        PictureCase{"new compare", recordOf<TCompareNodeData>(), A::Unmarked, false, imgCompareActive},
        PictureCase{"active compare", recordOf<TCompareNodeData>(), A::Active, true, imgCompareActive},
        PictureCase{"inactive compare", recordOf<TCompareNodeData>(), A::Inactive, false, imgCompareInactive},
        PictureCase{"compare whose window closed", recordOf<TCompareNodeData>(), A::Closed, false, imgCompareClosed},
        PictureCase{"active compare member", member(true), A::Unmarked, false, imgRunActive},
        PictureCase{"inactive compare member", member(false), A::Unmarked, true, imgRunInactive}));

} // namespace
