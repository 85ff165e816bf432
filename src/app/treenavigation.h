#pragma once
// What the run tree's nodes do: selecting a run opens or brings forward its graph window
// (a second one with Ctrl), clicking a channel shows or hides it in the run's windows,
// selecting a compare opens its window; removing nodes closes their windows first; windows
// mark their nodes active and inactive. The windows themselves are reached through
// RunWindowOps. User-interface thread only.

#include "treemodel.h"

#include <QObject>

namespace runscope {

// What the tree needs of the graph and compare windows. The main window implements it over
// the real windows; tests record the calls. Windows are named by the ids CreateRunWindow
// and OpenCompareWindow hand out.
class RunWindowOps {
public:
    virtual ~RunWindowOps() = default;
    // Creates a graph window for the run, attaches the record, switches its decorations on
    // and sets its caption. The caller stores it in the record's slot.
    virtual WindowId CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) = 0;
    virtual void ShowChannel(WindowId window, int channel, bool shown) = 0;
    virtual void SetChannelColor(WindowId window, int channel, std::uint32_t color) = 0;
    virtual void LoadRun(WindowId window, const QString &folder) = 0;
    virtual bool DataLoaded(WindowId window) = 0;
    // The window's run is loading in the background (RunLoadEnded follows).
    virtual bool Loading(WindowId) { return false; }
    virtual void FocusWindow(WindowId window) = 0;
    // Closes a graph or a compare window.
    virtual void CloseWindow(WindowId window) = 0;
    // Opens the compare window of the record (sets `window` and `state` On).
    virtual void OpenCompareWindow(TCompareNodeData &compare) = 0;
    virtual void SetCompareCaption(WindowId window, const QString &caption) = 0;
    // Lets pending window messages run.
    virtual void ProcessEvents() = 0;
};

class RunTreeNavigation : public QObject {
    Q_OBJECT
public:
    explicit RunTreeNavigation(RunTreeModel &model, QObject *parent = nullptr);

    // Without window operations (runscope-cli) selecting a run only lists it.
    void setWindowOps(RunWindowOps *ops) { m_ops = ops; }
    RunTreeModel &model() const { return m_model; }

    // From the start of closing on, the handlers do nothing and windows mark nothing.
    void BeginShutdown() { m_shuttingDown = true; }
    bool shuttingDown() const { return m_shuttingDown; }
    TreeNode *lastNode() const { return m_lastNode; }

    // --- handlers; `ctrl`: Ctrl held (the modifiers of the frame's last key event) ---
    // Moves the selection; the change handler runs when it moved.
    void Select(TreeNode *node, bool ctrl);
    void TreeViewChange(TreeNode *node, bool ctrl);
    // A right click on a node (the selection does not move).
    void TreeViewRightClick(TreeNode *node, bool ctrl);
    void TreeViewEdited(TreeNode *node, const QString &text);
    void EditDelete1Execute();
    bool EditDelete1Update() const { return m_model.selected() != nullptr; }
    void EditDeleteAllExecute() { RemoveAllNodes(); }
    bool EditDeleteAllUpdate() const { return m_model.selected() != nullptr; }

    // --- windows ---
    WindowId GetRunWindow(TreeNode *runNode, bool ctrl);
    static int CountRunWindows(const TViewNodeData &run);
    void ApplyChannelState(TViewNodeData &run, TChildNodeData &channel);
    void SoloChannel(TreeNode *channelNode);
    // Window activation: pictures, and the node selected without opening anything.
    void MarkNodeActive(TreeNode *node, bool ctrl);
    void MarkNodeInactive(TreeNode *node, bool closing);
    // A window has closed: its run slot or compare record forgets it.
    void WindowClosed(WindowId window);
    // A run window's background load has ended: a run that loaded nothing goes as it does
    // when selecting it loads nothing (its node, while selected; else the window).
    void RunLoadEnded(WindowId window);
    // The run record that holds the window, or nothing.
    TViewNodeData *RunOfWindow(WindowId window) const;

    // --- compares ---
    // "Compare": a compare node over the runs (one entry per graph window, in the frame's
    // window order), numbered after the last one, selected, which opens its window.
    TreeNode *CompareGraphs1Execute(const std::vector<TViewNodeData *> &runs);
    // The compare record that holds the window, or nothing.
    TCompareNodeData *CompareOfWindow(WindowId window) const;
    // Whether member i of the compare takes part in pointer interaction.
    static bool CompareMemberActive(const TCompareNodeData &compare, int index);

    // --- removal ---
    void RemoveNode(TreeNode *node, bool withSiblings);
    void RemoveAllNodes();
    void CloseRunWindows(TViewNodeData &run);
    void CloseAllTreeWindows();
    void RemoveRunFromCompares(TViewNodeData &run);

private:
    WindowId createWindowInSlot(TreeNode *runNode, int slot, bool ctrl);
    void closeCompareWindow(TCompareNodeData &compare);

    RunTreeModel &m_model;
    RunWindowOps *m_ops = nullptr;
    TreeNode *m_lastNode = nullptr;
    bool m_reselecting = false;
    bool m_soloClick = false;
    bool m_shuttingDown = false;
};

} // namespace runscope
