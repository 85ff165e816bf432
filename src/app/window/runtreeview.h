#pragma once
// The tree control over the run tree model: pictures by image index, text colours from the
// model, right clicks reported without moving the selection.

#include <QStyledItemDelegate>
#include <QTreeView>

namespace runscope {

struct TreeNode;

class RunTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

class RunTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit RunTreeView(QWidget *parent = nullptr);

Q_SIGNALS:
    void rightClicked(runscope::TreeNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace runscope
