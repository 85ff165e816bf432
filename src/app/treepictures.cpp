/*
 * Works out a tree node's image index from its state at the moment of the call. NodePicture checks
 * position first, the root and then top-level folders, and then the record type the node holds,
 * passing run and compare nodes to helpers that read their activity.
 */
#include "treepictures.h"

#include "treemodel.h"

namespace runscope {

namespace {

int folderPicture(const TreeNode &node)
{
    // Compare folders look active unless Inactive; plain folders look active only when Active, so
    // Unmarked and Closed give the plain folder.
    if (node.holdsCompares)
        return node.activity == NodeActivity::Inactive ? imgCompareFolderInactive : imgCompareFolderActive;
    return node.activity == NodeActivity::Active ? imgFolderActive : imgFolder;
}

int runPicture(NodeActivity activity, bool selected)
{
    switch (activity) {
    case NodeActivity::Unmarked:
        return selected ? imgRunActive : imgRunNoWindow; // a new run opens its window when selected
    case NodeActivity::Active:
        return imgRunActive;
    case NodeActivity::Inactive:
        return imgRunInactive;
    case NodeActivity::Closed:
        break;
    }
    // Closed, and any value outside the enumerators, gives the no-window picture.
    return imgRunNoWindow;
}

int comparePicture(NodeActivity activity)
{
    switch (activity) {
    case NodeActivity::Inactive:
        return imgCompareInactive;
    case NodeActivity::Closed:
        return imgCompareClosed;
    case NodeActivity::Unmarked:
    case NodeActivity::Active:
        break;
    }
    return imgCompareActive; // a new group opens its window at once
}

} // namespace

int NodePicture(const TreeNode &node, bool selected)
{
    if (!node.parent)
        return -1;
    // Checked before the record types, so a top-level node gets a folder picture whatever record
    // it holds.
    if (node.isTopLevel())
        return folderPicture(node);
    if (const auto *ch = node.record<TChildNodeData>()) {
        if (ch->pickingColor)
            return imgChannelColorDialog;
        return ch->shown() ? imgChannelShown : imgChannelHidden;
    }
    if (node.record<TViewNodeData>())
        return runPicture(node.activity, selected);
    if (node.record<TCompareNodeData>())
        return comparePicture(node.activity);
    if (const auto *member = node.record<TCompareChildNodeData>())
        return member->active ? imgRunActive : imgRunInactive;
    return -1;
}

} // namespace runscope
