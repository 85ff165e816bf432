#pragma once
// The tree control over the run tree: pictures by image index, text colours from the model,
// right clicks reported without moving the selection. Bound to the navigation, it passes
// the user's selections on (with Ctrl as the frame's key preview saw it) and follows the
// selections the navigation makes itself, without calling back.

#include <QStyledItemDelegate>
#include <QTreeView>

namespace runscope {

class RunTreeNavigation;
class UserPorts;
struct KeyState;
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

    // Shows the navigation's model and passes selections and right clicks to it; an error
    // that escapes a handler is shown through `ports`.
    void bind(RunTreeNavigation &tree, const KeyState &keys, UserPorts &ports);
    // Makes `node` the current row (shown and highlighted) without selecting it, which
    // would open its window; Enter (or an arrow key moving on) selects as a click does.
    void ShowCurrent(TreeNode *node);

Q_SIGNALS:
    void rightClicked(runscope::TreeNode *node);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    // Enter selects the current row as a click does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followSelection();
    void userMovedCurrent(const QModelIndex &current);

    RunTreeNavigation *m_tree = nullptr;
    const KeyState *m_keys = nullptr;
    UserPorts *m_ports = nullptr;
    bool m_following = false;
};

} // namespace runscope
