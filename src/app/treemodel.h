#pragma once
// The run tree's items: folder nodes, run nodes with their channel nodes, and the compare
// groups, with their texts, pictures, text colours and hints. A Qt item model (Qt Core
// only) so the window shows it in a tree view. What a selection does to windows is
// RunTreeNavigation's business. User-interface thread only.

#include "nodedata.h"
#include "profile.h"

#include <QAbstractItemModel>

#include <memory>
#include <optional>
#include <vector>

namespace runscope {

struct TreeNode {
    QString text;
    NodeActivity activity = NodeActivity::Unmarked;
    bool holdsCompares = false;      // the top-level node of the compare groups
    std::unique_ptr<TNodeData> data; // none on top-level nodes
    TreeNode *parent = nullptr;
    std::vector<std::unique_ptr<TreeNode>> children;
    bool expanded = false;

    int row() const;
    TreeNode *nextSibling() const;
    TreeNode *firstChild() const { return children.empty() ? nullptr : children.front().get(); }
    int kind() const { return data ? data->kind : -1; }
    bool isTopLevel() const { return parent && !parent->parent; }
    // The record as its type; nullptr when the node holds another kind (or none).
    template <typename T> T *record() const
    {
        return data && data->kind == T::kKind ? static_cast<T *>(data.get()) : nullptr;
    }
};

class RunTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { ImageIndexRole = Qt::UserRole + 1, TextColorRole, NodeRole };

    RunTreeModel(const StartupModes &modes, const ColorProfile &profile, QObject *parent = nullptr);
    ~RunTreeModel() override;

    // --- shape ---
    TreeNode *root() const { return m_root.get(); }
    const std::vector<std::unique_ptr<TreeNode>> &topLevel() const { return m_root->children; }
    TreeNode *findTopLevel(const QString &text) const;
    // The run records, folder by folder in tree order.
    std::vector<TViewNodeData *> runs() const;
    QModelIndex indexOf(const TreeNode *node) const;
    static TreeNode *nodeOf(const QModelIndex &index);

    // --- building ---
    // The run node of the folder holding the file; an already listed run (the same folder)
    // is returned as it is. A run of another folder with the same parent and run names is a
    // run of its own: its node text gets " (" + origin + ")" (or a number) after the name.
    TreeNode *AddRunNode(const QString &path, const QString &origin = {});
    // The same for many files at once (an archive's runs): each folder node's runs are
    // inserted and sorted once. Returns the run node of each path, in order; runNodeAdded
    // comes for the new ones in the order of their paths.
    std::vector<TreeNode *> AddRunNodes(const QStringList &paths, const QString &origin = {});
    TreeNode *AddChannelNode(TreeNode *runNode, const QString &caption, std::uint32_t color, bool shown, int channel);
    // A compare group under the top-level "Compare" node (created when missing), with one
    // child per run.
    TreeNode *AddCompareNode(int number, const std::vector<TViewNodeData *> &runs);
    TreeNode *compareFolder() const;
    // Takes the node (and all below it) out of the tree; a selection inside it goes to
    // nothing. Windows of the records must have been closed first (RunTreeNavigation::RemoveNode).
    void DeleteNode(TreeNode *node);
    // Releases the records of all nodes below the top level (the closing sequence).
    void ReleaseRecords();

    // --- the selected node: pictures and colours depend on it ---
    TreeNode *selected() const { return m_selected; }
    // Moves the selection mark; the view follows through selectionMoved.
    void SetSelected(TreeNode *node);

    // --- what a node shows ---
    void SortTopLevel();
    void SortChildren(TreeNode *parent);
    // The states a node's picture follows (treepictures.h); the view is told of the change.
    void SetActivity(TreeNode *node, NodeActivity activity);
    void SetChannelShown(TreeNode *channelNode, bool shown);
    void SetPickingColor(TreeNode *channelNode, bool picking);
    void SetMemberActive(TreeNode *memberNode, bool active);
    void SetExpanded(TreeNode *node, bool expanded);
    void SetText(TreeNode *node, const QString &text);
    void SetChannelCaption(TViewNodeData &run, int channel, const QString &text);
    void SetChannelSource(TViewNodeData &run, int channel, const QString &path);
    // Labels are editable on compare nodes while not read-only.
    bool readOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Repaints the tree (text colours and images read anew).
    void Repaint();
    static TreeNode *FindChannelNode(const TViewNodeData &run, int channel);
    static std::uint32_t FirstShownChannelColor(const std::vector<TViewNodeData *> &runs, int index);
    // The text colour of a node; nothing for "the colour the tree uses anyway".
    std::optional<std::uint32_t> NodeTextColor(const TreeNode *node, bool isSelected) const;
    // The run node's hint, for its tool tip and the status bar (the status tip role); empty
    // for other nodes. A node's tool tip is its whole text, then the hint.
    static QString NodeHint(const TreeNode *node);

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
    void repaintRequested();
    // A run node was created (not when an existing one was found).
    void runNodeAdded(runscope::TreeNode *node);
    // A compare node's label was edited in the view.
    void compareLabelEdited(runscope::TreeNode *node, const QString &text);

private:
    // At `row`; at the end when it is -1.
    void insertChild(TreeNode *parent, std::unique_ptr<TreeNode> child, int row = -1);
    // A run node with its channel nodes, not yet in the tree.
    std::unique_ptr<TreeNode> newRunNode(const QString &text, const QString &name, const QString &folder) const;
    void nodeChanged(TreeNode *node);

    const StartupModes &m_modes;
    const ColorProfile &m_profile;
    std::unique_ptr<TreeNode> m_root;
    TreeNode *m_selected = nullptr;
    bool m_readOnly = true;
};

// True when `node` is `ancestor` or lies below it.
bool IsWithin(const TreeNode *node, const TreeNode *ancestor);

} // namespace runscope
