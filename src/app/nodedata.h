#pragma once
// Records of the run tree's nodes. Each node below the top level owns one; top-level
// (folder) nodes carry none. Windows are referred to by the numbers the window operations
// hand out (WindowId), never by pointers into the window layer.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace runscope {

struct TreeNode;

enum NodeKind : std::int32_t { nkRun = 0, nkChannel = 1, nkCompare = 2, nkCompareRun = 3 };

// A node's on/off state: a channel shown (On) or hidden (Off); a compare with its window
// open (On) or without one (Off). Runs hold Off and compare-run nodes On; neither is read.
enum class NodeState : std::int32_t { On = 18, Off = 19 };

// A graph or compare window as the tree knows it: a number handed out by the window
// operations when the window is created. None is no window.
enum class WindowId : std::uint32_t { None = 0 };

// Image indexes of the tree's pictures; a node's picture follows from its state (treepictures.h).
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

// Where a node stands towards its window, as the windows last reported it: not marked yet
// (a new node), active, inactive, or closed (a run without a window, a compare whose window
// closed). A folder is Active while one of its nodes is, Inactive after one turned inactive.
enum class NodeActivity : std::int8_t { Unmarked, Active, Inactive, Closed };

struct TNodeData {
    explicit TNodeData(NodeKind k) : kind(k) {}
    virtual ~TNodeData() = default;
    std::int32_t kind;
    NodeState state = NodeState::Off;
    QString name;
};

struct TViewNodeData : TNodeData {
    static constexpr NodeKind kKind = nkRun;
    TViewNodeData() : TNodeData(kKind) {}
    QString folder;                    // run folder, no trailing separator
    std::array<WindowId, 2> windows{}; // slot 0 and slot 1; a window clears its own slot
    TreeNode *node = nullptr;
    QString hint;
    std::uint32_t textColor = 0;
};

struct TChildNodeData : TNodeData {
    static constexpr NodeKind kKind = nkChannel;
    TChildNodeData() : TNodeData(kKind) {}
    bool shown() const { return state == NodeState::On; }
    std::int32_t channel = 0;
    std::uint32_t color = 0; // 0x00BBGGRR
    QString sourceFile;
    bool pickingColor = false; // its colour dialog is open
};

struct TCompareNodeData : TNodeData {
    static constexpr NodeKind kKind = nkCompare;
    TCompareNodeData() : TNodeData(kKind) {}
    WindowId window = WindowId::None;
    TreeNode *node = nullptr;
    std::int32_t number = 0;
    std::vector<TViewNodeData *> runs;
};

struct TCompareChildNodeData : TNodeData {
    static constexpr NodeKind kKind = nkCompareRun;
    TCompareChildNodeData() : TNodeData(kKind) {}
    std::int32_t runIndex = 0;
    bool active = true;
};

} // namespace runscope
