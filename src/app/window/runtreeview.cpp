#include "runtreeview.h"

#include "app/treenavigation.h"
#include "base/guarded.h"
#include "keystate.h"
#include "logdata/seams.h"
#include "treeimages.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace runscope {

void RunTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant image = index.data(RunTreeModel::ImageIndexRole);
    if (image.isValid()) {
        option->icon = TreeImage(image.toInt());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
    const QVariant color = index.data(RunTreeModel::TextColorRole);
    if (color.isValid()) {
        const auto c = static_cast<std::uint32_t>(color.toULongLong());
        const QColor q(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
        option->palette.setColor(QPalette::Text, q);
        option->palette.setColor(QPalette::HighlightedText, q);
    }
}

RunTreeView::RunTreeView(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setItemDelegate(new RunTreeDelegate(this));
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void RunTreeView::bind(RunTreeNavigation &tree, const KeyState &keys, UserPorts &ports)
{
    m_tree = &tree;
    m_keys = &keys;
    m_ports = &ports;
    RunTreeModel &model = tree.model();
    setModel(&model);
    connect(&model, &RunTreeModel::selectionMoved, this, [this](TreeNode *) { followSelection(); });
    connect(&model, &RunTreeModel::expandedChanged, this,
            [this](TreeNode *node, bool expanded) { setExpanded(m_tree->model().indexOf(node), expanded); });
    connect(&model, &RunTreeModel::repaintRequested, this, [this] { viewport()->update(); });
    // While rows move or go, the view's own selection changes are not the user's.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_following = true; });
    connect(&model, &QAbstractItemModel::rowsRemoved, this, [this] { followSelection(); });
    connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_following = true; });
    connect(&model, &QAbstractItemModel::layoutChanged, this, [this] { followSelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { userMovedCurrent(current); });
    connect(this, &RunTreeView::rightClicked, this,
            [this](TreeNode *node) { RunGuarded(*m_ports, [&] { m_tree->TreeViewRightClick(node, m_keys->ctrl); }); });
}

void RunTreeView::followSelection()
{
    m_following = true;
    const QModelIndex index = m_tree->model().indexOf(m_tree->model().selected());
    if (index.isValid())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clear();
    m_following = false;
}

void RunTreeView::ShowCurrent(TreeNode *node)
{
    const QModelIndex index = m_tree ? m_tree->model().indexOf(node) : QModelIndex();
    if (!index.isValid())
        return;
    m_following = true;
    scrollTo(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_following = false;
}

void RunTreeView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    TreeNode *node = RunTreeModel::nodeOf(currentIndex());
    if (enter && m_tree && node && node != m_tree->model().selected()) {
        RunGuarded(*m_ports, [&] { m_tree->Select(node, m_keys->ctrl); });
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void RunTreeView::userMovedCurrent(const QModelIndex &current)
{
    if (m_following || m_tree->shuttingDown())
        return;
    TreeNode *node = RunTreeModel::nodeOf(current);
    if (node && node != m_tree->model().selected())
        RunGuarded(*m_ports, [&] { m_tree->Select(node, m_keys->ctrl); });
}

void RunTreeView::mousePressEvent(QMouseEvent *event)
{
    TreeNode *node = RunTreeModel::nodeOf(indexAt(event->position().toPoint()));
    if (event->button() == Qt::RightButton) {
        Q_EMIT rightClicked(node);
        event->accept();
        return;
    }
    // Ctrl and a click on the run already selected: a second window, as selecting it with
    // Ctrl would open (a click on the selected node moves no selection).
    const bool reselect = m_tree && event->button() == Qt::LeftButton && m_keys->ctrl && node &&
                          node == m_tree->model().selected() && node->kind() == nkRun;
    QTreeView::mousePressEvent(event);
    if (reselect && node == m_tree->model().selected())
        RunGuarded(*m_ports, [&] { m_tree->TreeViewChange(node, true); });
    // A click on the current row that is not selected yet (the first run of an archive,
    // shown ready for the keyboard) moves no current row, yet selects it.
    else if (m_tree && event->button() == Qt::LeftButton && node && node == RunTreeModel::nodeOf(currentIndex()) &&
             node != m_tree->model().selected())
        RunGuarded(*m_ports, [&] { m_tree->Select(node, m_keys->ctrl); });
}

void RunTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    // The click may have moved the selection on (a channel gives it back to its run): the
    // view shows where it ended, not the row clicked.
    if (m_tree)
        followSelection();
}

void RunTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // Graph windows change the pointer; over the tree it is the arrow again.
    if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() != Qt::ArrowCursor &&
        QGuiApplication::overrideCursor()->shape() != Qt::WaitCursor)
        QGuiApplication::restoreOverrideCursor();
    QTreeView::mouseMoveEvent(event);
}

} // namespace runscope
