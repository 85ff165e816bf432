#pragma once
// The picture a tree node shows, worked out from the node's state when the view asks:
// navigation and the commands change state only.

namespace runscope {

struct TreeNode;

// The image index (TreeImage) of the node, selected or not; -1 for the invisible root.
int NodePicture(const TreeNode &node, bool selected);

} // namespace runscope
