// The run tree as Qt's item model: indexes over the nodes, their texts, pictures, colours
// and hints for the view, and the compare nodes' in-place renaming.
#include "treemodel.h"

#include "treepictures.h"

namespace runscope {

QModelIndex RunTreeModel::indexOf(const TreeNode *node) const
{
    // The invisible root and detached nodes map to the invalid index, which Qt takes as the top of
    // the tree.
    if (!node || node == m_root.get() || !node->parent)
        return {};
    // The index carries the node pointer, which nodeOf reads back. row() finds the position by
    // scanning the siblings.
    return createIndex(node->row(), 0, const_cast<TreeNode *>(node));
}

TreeNode *RunTreeModel::nodeOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<TreeNode *>(index.internalPointer()) : nullptr;
}

QModelIndex RunTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // An invalid parent stands for the invisible root.
    const TreeNode *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    if (column != 0 || row < 0 || row >= static_cast<int>(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[static_cast<std::size_t>(row)].get());
}

QModelIndex RunTreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *n = nodeOf(child);
    // Top-level nodes report the invalid index as their parent.
    if (!n || !n->parent || n->parent == m_root.get())
        return {};
    return indexOf(n->parent);
}

int RunTreeModel::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const TreeNode *p = parent.isValid() ? nodeOf(parent) : m_root.get();
    return static_cast<int>(p->children.size());
}

int RunTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant RunTreeModel::data(const QModelIndex &index, int role) const
{
    const TreeNode *n = nodeOf(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->text;
    case Qt::ToolTipRole: {
        // The tree is narrow: the whole name, and a run's hint below it.
        const QString hint = NodeHint(n);
        // For example, a run "run7" with hint "3 files" shows "run7", a line break, then "3
        // files".
        return hint.isEmpty() ? n->text : n->text + QLatin1Char('\n') + hint;
    }
    case Qt::StatusTipRole:
        return NodeHint(n);
    case ImageIndexRole:
        // The picture depends on whether the node is the selected one.
        return NodePicture(*n, n == m_selected);
    case TextColorRole: {
        const auto c = NodeTextColor(n, n == m_selected);
        // The colour travels as a qulonglong. An empty variant leaves the view's default colour.
        return c ? QVariant(static_cast<qulonglong>(*c)) : QVariant();
    }
    case NodeRole:
        // The raw node pointer lets view code reach the node without a second lookup.
        return QVariant::fromValue(static_cast<void *>(const_cast<TreeNode *>(n)));
    default:
        return {};
    }
}

bool RunTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TreeNode *n = nodeOf(index);
    // Only compare nodes accept edits. The model does not rename the node itself: it emits the new
    // label for a listener and reports success.
    if (!n || role != Qt::EditRole || n->kind() != nkCompare)
        return false;
    Q_EMIT compareLabelEdited(n, value.toString());
    return true;
}

Qt::ItemFlags RunTreeModel::flags(const QModelIndex &index) const
{
    const TreeNode *n = nodeOf(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Compare nodes become editable unless the model is read-only.
    if (!m_readOnly && n->kind() == nkCompare)
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace runscope
