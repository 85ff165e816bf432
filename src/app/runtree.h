#pragma once
// The run tree: folder nodes, run nodes with their channel nodes, and the compare groups,
// with the operations that tie runs to their graph and compare windows. A Qt item model
// (Qt Core only) so the window shows it in a tree view; every decision is made here.
// User-interface thread only.

#include "nodedata.h"
#include "profile.h"

#include <QAbstractItemModel>

#include <memory>
#include <optional>
#include <vector>

namespace runscope {

struct TreeNode {
    QString text;
    int image = -1;
    int selectedImage = -1;
    std::unique_ptr<TNodeData> data; // none on top-level nodes
    TreeNode *parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
    bool expanded = false;

    int row() const;
    TreeNode *nextSibling() const;
    TreeNode *firstChild() const { return children.empty() ? nullptr : children.front().get(); }
    int kind() const { return data ? data->kind : -1; }
    template <typename T> T *record() const { return static_cast<T *>(data.get()); }
};

// What the tree needs of the graph and compare windows. The main window implements it over
// the real windows; tests record the calls.
class RunWindowOps {
public:
    virtual ~RunWindowOps() = default;
    // Creates a graph window for the run, attaches the record, switches its decorations on
    // and sets its caption. The caller stores it in the record's slot.
    virtual TMDIChild *CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) = 0;
    virtual void ShowChannel(TMDIChild *window, int channel, bool shown) = 0;
    virtual void SetChannelColor(TMDIChild *window, int channel, std::uint32_t color) = 0;
    virtual void LoadRun(TMDIChild *window, const QString &folder) = 0;
    virtual bool DataLoaded(TMDIChild *window) = 0;
    virtual void FocusWindow(TMDIChild *window) = 0;
    virtual void CloseWindow(TMDIChild *window) = 0;
    // Opens the compare window of the record (sets `window`, `state` 18).
    virtual void OpenCompareWindow(TCompareNodeData &compare) = 0;
    virtual void FocusCompareWindow(TCompareForm *window) = 0;
    virtual void CloseCompareWindow(TCompareForm *window) = 0;
    virtual void SetCompareCaption(TCompareForm *window, const QString &caption) = 0;
    // Lets pending window messages run.
    virtual void ProcessEvents() = 0;
};

class RunTree : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { ImageIndexRole = Qt::UserRole + 1, TextColorRole, NodeRole };

    RunTree(const StartupModes &modes, const ColorProfile &profile, QObject *parent = nullptr);
    ~RunTree() override;

    // Without window operations (runscope-cli) selecting a run only lists it.
    void setWindowOps(RunWindowOps *ops) { m_ops = ops; }

    // --- the main window's state the tree reads ---
    bool shuttingDown = false;
    bool ctrlHeld = false; // Ctrl in the frame's last key event

    // --- shape ---
    TreeNode *root() const { return m_root.get(); }
    const std::vector<std::unique_ptr<TreeNode>> &topLevel() const { return m_root->children; }
    TreeNode *findTopLevel(const QString &text) const;
    TreeNode *selected() const { return m_selected; }
    TreeNode *lastNode() const { return m_lastNode; }
    bool readOnly() const { return m_readOnly; }
    QModelIndex indexOf(const TreeNode *node) const;
    static TreeNode *nodeOf(const QModelIndex &index);

    // --- operations ---
    TreeNode *AddRunNode(const QString &path);
    TreeNode *AddChannelNode(TreeNode *runNode, const QString &caption, std::uint32_t color, bool shown, int channel);
    // A compare group under the top-level "Compare" node (created when missing), with one
    // child per run. The compare window fills in its own window.
    TreeNode *AddCompareNode(int number, const std::vector<TViewNodeData *> &runs);
    TMDIChild *GetRunWindow(TreeNode *runNode);
    static int CountRunWindows(const TViewNodeData &run);
    void ApplyChannelState(TViewNodeData &run, TChildNodeData &channel);
    void SoloChannel(TreeNode *channelNode);
    void RemoveNode(TreeNode *node, bool withSiblings);
    void RemoveAllNodes();
    void CloseRunWindows(TViewNodeData &run);
    void CloseAllTreeWindows();
    void RemoveRunFromCompares(TViewNodeData &run);
    void MarkNodeActive(TreeNode *node);
    void MarkNodeInactive(TreeNode *node, bool closing);
    void SetChannelCaption(TViewNodeData &run, int channel, const QString &text);
    void SetChannelSource(TViewNodeData &run, int channel, const QString &path);
    static TreeNode *FindChannelNode(const TViewNodeData &run, int channel);
    static std::uint32_t FirstShownChannelColor(const std::vector<TViewNodeData *> &runs, int index);
    // The run record that holds the window, or nothing.
    TViewNodeData *RunOfWindow(const TMDIChild *window) const;
    // Releases the records of all nodes below the top level (the closing sequence).
    void ReleaseRecords();

    // --- handlers ---
    // Moves the selection; the change handler runs when it moved.
    void Select(TreeNode *node);
    void TreeViewChange(TreeNode *node);
    // A right click on a node (the selection does not move).
    void TreeViewRightClick(TreeNode *node);
    void TreeViewEdited(TreeNode *node, const QString &text);
    // The text colour of a node; nothing for "the colour the tree uses anyway".
    std::optional<std::uint32_t> NodeTextColor(const TreeNode *node, bool isSelected) const;
    void EditDelete1Execute();
    bool EditDelete1Update() const { return m_selected != nullptr; }
    void EditDeleteAllExecute() { RemoveAllNodes(); }
    bool EditDeleteAllUpdate() const { return m_selected != nullptr; }

    void SortTopLevel();
    void SetImages(TreeNode *node, int image);
    void SetExpanded(TreeNode *node, bool expanded);
    // Repaints the tree (text colours and images read anew).
    void Repaint();

    // --- item model ---
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The selection moved (also to nothing); the view follows without calling back.
    void selectionMoved(runscope::TreeNode *node);
    void expandedChanged(runscope::TreeNode *node, bool expanded);
    void readOnlyChanged(bool readOnly);
    void repaintRequested();
    // A run node was created (not when an existing one was found).
    void runNodeAdded(runscope::TreeNode *node);

private:
    void setReadOnly(bool readOnly);
    TMDIChild *createWindowInSlot(TreeNode *runNode, int slot);
    void sortChildren(TreeNode *parent);
    void insertChild(TreeNode *parent, std::unique_ptr<TreeNode> child);
    void deleteNode(TreeNode *node);
    void imagesChanged(TreeNode *node);
    static bool isWithin(const TreeNode *node, const TreeNode *ancestor);

    const StartupModes &m_modes;
    const ColorProfile &m_profile;
    RunWindowOps *m_ops = nullptr;
    std::unique_ptr<TreeNode> m_root;
    TreeNode *m_selected = nullptr;
    TreeNode *m_lastNode = nullptr;
    bool m_reselecting = false;
    bool m_soloClick = false;
    bool m_readOnly = true;
};

} // namespace runscope
