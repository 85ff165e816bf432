#pragma once
// Records of the run tree's nodes. Each node below the top level owns one; top-level
// (folder) nodes carry none. The graph and compare windows are only referred to here.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace runscope {

class TMDIChild;     // graph window (src/graph)
class TCompareForm;  // compare window (src/graph)
struct TreeNode;

enum NodeKind : std::int32_t { nkRun = 0, nkChannel = 1, nkCompare = 2, nkCompareRun = 3 };

// Image indexes of the tree's pictures.
enum TreeImage : int {
    imgChannelShown = 18,
    imgChannelHidden = 19,
    imgFolderActive = 20,
    imgRunActive = 21,
    imgRunInactive = 24,
    imgRunNoWindow = 25,
    imgFolder = 26,
    imgChannelColorDialog = 27,
    imgCompareFolderInactive = 35,
    imgCompareFolderActive = 36,
    imgCompareClosed = 37,
    imgCompareInactive = 38,
    imgCompareActive = 39,
};

struct TNodeData {
    virtual ~TNodeData() = default;
    std::int32_t kind = nkRun;
    std::int32_t state = imgChannelHidden; // channels: 18 shown, 19 hidden; compares: 18 open, 19 none
    QString name;
};

struct TViewNodeData : TNodeData {
    QString folder;                             // run folder, no trailing separator
    std::array<TMDIChild *, 2> windows{};       // slot 0 and slot 1; a window clears its own slot
    TreeNode *node = nullptr;
    QString hint;
    std::uint32_t textColor = 0;
};

struct TChildNodeData : TNodeData {
    std::int32_t channel = 0;
    std::uint32_t color = 0; // 0x00BBGGRR
    QString sourceFile;
};

struct TCompareNodeData : TNodeData {
    TCompareForm *window = nullptr;
    TreeNode *node = nullptr;
    std::int32_t number = 0;
    std::vector<TViewNodeData *> runs;
};

struct TCompareChildNodeData : TNodeData {
    std::int32_t runIndex = 0;
    bool active = true;
};

} // namespace runscope
