#include "runtreeview.h"

#include "runtree.h"
#include "treeimages.h"

#include <QGuiApplication>
#include <QMouseEvent>

namespace runscope {

void RunTreeDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant image = index.data(RunTree::ImageIndexRole);
    if (image.isValid()) {
        option->icon = TreeImage(image.toInt());
        option->features |= QStyleOptionViewItem::HasDecoration;
        option->decorationSize = QSize(16, 16);
    }
    const QVariant color = index.data(RunTree::TextColorRole);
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

void RunTreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        Q_EMIT rightClicked(RunTree::nodeOf(indexAt(event->position().toPoint())));
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void RunTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // Graph windows change the pointer; over the tree it is the arrow again.
    if (QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() != Qt::ArrowCursor
        && QGuiApplication::overrideCursor()->shape() != Qt::WaitCursor)
        QGuiApplication::restoreOverrideCursor();
    QTreeView::mouseMoveEvent(event);
}

} // namespace runscope
