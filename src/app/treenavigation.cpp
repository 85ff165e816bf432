/*
 * Turns run tree events into graph and compare window work through the optional RunWindowOps, and
 * keeps each node's activity picture, selection and last handled node in step with those windows.
 * Select moves the model's selection and runs TreeViewChange, which opens, focuses or toggles
 * depending on the node's kind; createWindowInSlot marks its node active, and that reselection
 * pass (m_reselecting) makes GetRunWindow hand back existing windows instead of creating more.
 * Removal goes depth first: compares holding a run, then the run's windows, then child nodes, then
 * the node itself, so no compare or window is left referring to a deleted record.
 */
#include "treenavigation.h"

#include <algorithm>

namespace runscope {

RunTreeNavigation::RunTreeNavigation(RunTreeModel &model, QObject *parent) : QObject(parent), m_model(model)
{
    // Label edits in the view reach the window caption through the same path as a direct
    // TreeViewEdited call.
    connect(&m_model, &RunTreeModel::compareLabelEdited, this,
            [this](TreeNode *node, const QString &text) { TreeViewEdited(node, text); });
}

// ---------------------------------------------------------------- windows

int RunTreeNavigation::CountRunWindows(const TViewNodeData &run)
{
    return (run.windows[0] != WindowId::None ? 1 : 0) + (run.windows[1] != WindowId::None ? 1 : 0);
}

// The node must hold a run record. Without Ctrl slot 0 is preferred, with Ctrl slot 1: one window
// plus Ctrl opens the other slot; two windows return slot 0, or slot 1 with Ctrl. With only slot 1
// open and no Ctrl, a new window goes into slot 0. While reselecting, an existing window is
// returned and nothing is created unless both slots are empty.
WindowId RunTreeNavigation::GetRunWindow(TreeNode *runNode, bool ctrl)
{
    auto *run = runNode->record<TViewNodeData>();
    const int n = CountRunWindows(*run);
    const WindowId w0 = run->windows[0];
    const WindowId w1 = run->windows[1];
    const bool has0 = w0 != WindowId::None;
    const bool has1 = w1 != WindowId::None;
    if (n == 1 && ctrl) {
        if (m_reselecting)
            return has0 ? w0 : w1;
        return createWindowInSlot(runNode, has0 ? 1 : 0, ctrl);
    }
    if (n == 2 || m_reselecting) {
        if (has0 && !ctrl)
            return w0;
        if (has1)
            return w1;
        return createWindowInSlot(runNode, 0, ctrl);
    }
    if (n == 1 && has0)
        return w0;
    return createWindowInSlot(runNode, 0, ctrl);
}

WindowId RunTreeNavigation::createWindowInSlot(TreeNode *runNode, int slot, bool ctrl)
{
    auto *run = runNode->record<TViewNodeData>();
    // Slot 0 gives a caption like "name  (1)", slot 1 gives "name  (2)".
    const QString caption = run->name + QStringLiteral("  (%1)").arg(slot + 1);
    const WindowId w = m_ops->CreateRunWindow(*run, slot, caption);
    run->windows[static_cast<std::size_t>(slot)] = w;
    // Every child of a run node is taken to be a channel; its visibility and colour reach the
    // window before the data loads.
    for (const auto &child : runNode->children) {
        const auto *ch = child->record<TChildNodeData>();
        m_ops->ShowChannel(w, ch->channel, ch->shown());
        m_ops->SetChannelColor(w, ch->channel, ch->color);
    }
    m_ops->LoadRun(w, run->folder);
    // Marking selects the run node; with m_reselecting set, that selection finds this window
    // instead of opening another.
    MarkNodeActive(runNode, ctrl);
    return w;
}

void RunTreeNavigation::RunLoadEnded(WindowId window)
{
    // Only a finished load with no data goes further.
    if (m_shuttingDown || !m_ops || m_ops->DataLoaded(window))
        return;
    const TViewNodeData *run = RunOfWindow(window);
    if (!run || !run->node)
        return;
    // A selected run is removed as a delete command would remove it, so a lone run also takes its
    // folder; otherwise only the empty window closes.
    if (m_model.selected() == run->node)
        EditDelete1Execute();
    else
        m_ops->CloseWindow(window);
}

void RunTreeNavigation::ApplyChannelState(TViewNodeData &run, TChildNodeData &channel)
{
    if (!m_ops)
        return;
    // Both of the run's windows follow the channel's shown state; empty slots are skipped.
    for (const WindowId w : run.windows)
        if (w != WindowId::None)
            m_ops->ShowChannel(w, channel.channel, channel.shown());
}

void RunTreeNavigation::SoloChannel(TreeNode *channelNode)
{
    TreeNode *runNode = channelNode->parent;
    auto *run = runNode->record<TViewNodeData>();
    // Only channels that are currently shown are hidden; the clicked channel is left for the
    // caller.
    for (const auto &child : runNode->children) {
        if (child.get() == channelNode)
            continue;
        auto *ch = child->record<TChildNodeData>();
        if (ch->shown()) {
            m_model.SetChannelShown(child.get(), false);
            ApplyChannelState(*run, *ch);
        }
    }
}

void RunTreeNavigation::CloseRunWindows(TViewNodeData &run)
{
    for (WindowId &w : run.windows) {
        if (w != WindowId::None) {
            const WindowId closing = w;
            if (m_ops)
                m_ops->CloseWindow(closing);
            // The slot is cleared even when no window operations are set.
            w = WindowId::None;
        }
    }
}

void RunTreeNavigation::closeCompareWindow(TCompareNodeData &compare)
{
    // Only an open compare with a window closes; a second call does nothing.
    if (compare.state != NodeState::On || compare.window == WindowId::None)
        return;
    const WindowId w = compare.window;
    // The record forgets the window before it closes, so CompareOfWindow no longer finds it while
    // the close's messages run.
    compare.window = WindowId::None;
    compare.state = NodeState::Off;
    if (m_ops) {
        m_ops->CloseWindow(w);
        m_ops->ProcessEvents();
    }
}

void RunTreeNavigation::CloseAllTreeWindows()
{
    std::vector<TreeNode *> order;
    std::vector<TreeNode *> stack{m_model.root()};
    while (!stack.empty()) {
        TreeNode *n = stack.back();
        stack.pop_back();
        if (n != m_model.root())
            order.push_back(n);
        // Children are pushed in reverse so they pop in tree order, giving a preorder walk with
        // the root left out.
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
            stack.push_back(it->get());
    }
    for (TreeNode *n : order) {
        if (auto *compare = n->record<TCompareNodeData>())
            closeCompareWindow(*compare);
        else if (auto *run = n->record<TViewNodeData>())
            CloseRunWindows(*run);
    }
}

TViewNodeData *RunTreeNavigation::RunOfWindow(WindowId window) const
{
    // None never matches a slot, even though empty slots hold None.
    if (window == WindowId::None)
        return nullptr;
    for (TViewNodeData *r : m_model.runs())
        if (r->windows[0] == window || r->windows[1] == window)
            return r;
    return nullptr;
}

void RunTreeNavigation::WindowClosed(WindowId window)
{
    if (TViewNodeData *run = RunOfWindow(window))
        for (WindowId &slot : run->windows)
            if (slot == window)
                slot = WindowId::None;
}

// ---------------------------------------------------------------- compares

TreeNode *RunTreeNavigation::CompareGraphs1Execute(const std::vector<TViewNodeData *> &runs)
{
    // Numbering follows the last group: with 1, 2, 3 listed the next is 4; after 3 is deleted the
    // next is 3 again.
    int number = 1;
    if (const TreeNode *folder = m_model.compareFolder(); folder && !folder->children.empty())
        if (const auto *last = folder->children.back()->record<TCompareNodeData>())
            number = last->number + 1;
    TreeNode *node = m_model.AddCompareNode(number, runs);
    // Selecting the new group runs the compare branch of TreeViewChange, which opens its window.
    Select(node, false);
    return node;
}

TCompareNodeData *RunTreeNavigation::CompareOfWindow(WindowId window) const
{
    const TreeNode *folder = m_model.compareFolder();
    if (!folder || window == WindowId::None)
        return nullptr;
    for (const auto &c : folder->children)
        if (auto *compare = c->record<TCompareNodeData>(); compare && compare->window == window)
            return compare;
    return nullptr;
}

bool RunTreeNavigation::CompareMemberActive(const TCompareNodeData &compare, int index)
{
    // A member with no node or no matching child counts as active.
    if (!compare.node)
        return true;
    for (const auto &child : compare.node->children)
        if (const auto *member = child->record<TCompareChildNodeData>(); member && member->runIndex == index)
            return member->active;
    return true;
}

// ---------------------------------------------------------------- removal

void RunTreeNavigation::RemoveNode(TreeNode *node, bool withSiblings)
{
    // Compares listing this run are removed first, since they point to its record.
    if (auto *run = node->record<TViewNodeData>()) {
        RemoveRunFromCompares(*run);
        CloseRunWindows(*run);
        if (m_ops)
            m_ops->ProcessEvents();
    } else if (auto *compare = node->record<TCompareNodeData>()) {
        closeCompareWindow(*compare);
    }
    // The sibling is taken before DeleteNode frees the node and its place in the parent's list.
    TreeNode *next = withSiblings ? node->nextSibling() : nullptr;
    while (!node->children.empty())
        RemoveNode(node->children.front().get(), false);
    // The last node would dangle once its subtree is deleted.
    if (m_lastNode && IsWithin(m_lastNode, node))
        m_lastNode = nullptr;
    m_model.DeleteNode(node);
    if (next)
        RemoveNode(next, true);
}

void RunTreeNavigation::RemoveAllNodes()
{
    // The list is read anew each time because removing a run can also remove compare groups and
    // the Compare folder.
    while (!m_model.topLevel().empty())
        RemoveNode(m_model.topLevel().front().get(), false);
}

void RunTreeNavigation::RemoveRunFromCompares(TViewNodeData &run)
{
    TreeNode *folder = m_model.compareFolder();
    if (!folder)
        return;
    // Doomed nodes are collected first because RemoveNode changes folder->children.
    std::vector<TreeNode *> doomed;
    for (const auto &c : folder->children)
        if (const auto *compare = c->record<TCompareNodeData>()) {
            const auto &runs = compare->runs;
            if (std::find(runs.begin(), runs.end(), &run) != runs.end())
                doomed.push_back(c.get());
        }
    for (TreeNode *c : doomed)
        RemoveNode(c, false);
    // The folder is removed only when this call emptied it; a folder that was already empty stays.
    if (doomed.empty())
        return;
    if (folder->children.empty())
        RemoveNode(folder, false);
}

void RunTreeNavigation::EditDelete1Execute()
{
    TreeNode *n = m_model.selected();
    if (!n)
        return;
    if (!n->isTopLevel()) {
        // A channel or compare member goes up to its run or compare group; if that is the only
        // child of its folder, the folder goes too.
        if (n->kind() == nkChannel || n->kind() == nkCompareRun)
            n = n->parent;
        if (!n->isTopLevel() && n->parent->children.size() == 1)
            n = n->parent;
    }
    RemoveNode(n, false);
}

// ---------------------------------------------------------------- activation

void RunTreeNavigation::MarkNodeActive(TreeNode *node, bool ctrl)
{
    // The flag makes the Select below reuse existing windows in GetRunWindow; it is cleared again
    // on exit.
    m_reselecting = true;
    if (node && node->parent && node->data) {
        switch (node->kind()) {
        case nkRun:
        case nkCompare:
            m_model.SetActivity(node, NodeActivity::Active);
            Select(node, ctrl);
            m_model.SetActivity(node->parent, NodeActivity::Active);
            break;
        case nkCompareRun:
            // A compare member only changes its active mark and is not selected.
            m_model.SetMemberActive(node, true);
            break;
        default:
            break;
        }
    }
    m_reselecting = false;
}

void RunTreeNavigation::MarkNodeInactive(TreeNode *node, bool closing)
{
    if (m_shuttingDown || !node || !node->data)
        return;
    if (closing)
        m_model.SetExpanded(node, false);
    if (const auto *run = node->record<TViewNodeData>()) {
        const int n = CountRunWindows(*run);
        // A run with no windows left, or losing its last one, shows as closed and hands the
        // selection to its folder.
        if (n == 0 || (n == 1 && closing)) {
            m_model.SetActivity(node, NodeActivity::Closed);
            Select(node->parent, false);
        } else {
            m_model.SetActivity(node, NodeActivity::Inactive);
        }
        m_model.SetActivity(node->parent, NodeActivity::Inactive);
    } else if (node->kind() == nkCompare) {
        m_model.SetActivity(node, closing ? NodeActivity::Closed : NodeActivity::Inactive);
        m_model.SetActivity(node->parent, NodeActivity::Inactive);
    }
}

// ---------------------------------------------------------------- handlers

void RunTreeNavigation::Select(TreeNode *node, bool ctrl)
{
    // Selecting the node already selected does nothing; selecting nothing skips the handler.
    if (node == m_model.selected())
        return;
    m_model.SetSelected(node);
    if (node)
        TreeViewChange(node, ctrl);
}

void RunTreeNavigation::TreeViewChange(TreeNode *node, bool ctrl)
{
    if (m_shuttingDown)
        return;
    // Labels lock on each change; only the compare branch unlocks them.
    m_model.SetReadOnly(true);
    if (!node->isTopLevel() && node->data) {
        switch (node->kind()) {
        case nkRun: {
            if (!m_ops)
                break; // listed only: no windows here
            const WindowId w = GetRunWindow(node, ctrl);
            if (m_ops->Loading(w)) {
                m_ops->FocusWindow(w); // the rest when its load ends (RunLoadEnded)
            } else if (!m_ops->DataLoaded(w)) {
                if (m_model.selected() == node) {
                    EditDelete1Execute();
                    return;
                }
            } else {
                m_ops->FocusWindow(w);
            }
            break;
        }
        case nkChannel: {
            TreeNode *p = node->parent;
            auto *r = p->record<TViewNodeData>();
            auto *ch = node->record<TChildNodeData>();
            if (m_soloClick)
                SoloChannel(node);
            // In solo mode the clicked channel is only switched on, never off; a plain click
            // toggles it.
            if (!ch->shown() || !m_soloClick) {
                m_model.SetChannelShown(node, !ch->shown());
                ApplyChannelState(*r, *ch);
            }
            if (r->windows[1] != WindowId::None && m_ops)
                m_ops->FocusWindow(r->windows[1]);
            m_model.Repaint();
            // With a first window the run node takes the selection; otherwise it goes back to the
            // node handled before, and the return keeps that node as the last one.
            if (r->windows[0] != WindowId::None) {
                Select(p, ctrl);
            } else if (m_lastNode) {
                Select(m_lastNode, ctrl);
                return;
            }
            break;
        }
        case nkCompare: {
            m_model.SetReadOnly(false);
            auto *c = node->record<TCompareNodeData>();
            if (m_ops) {
                // A compare that is Off opens its window; an open one is brought forward.
                if (c->state == NodeState::Off)
                    m_ops->OpenCompareWindow(*c);
                else if (c->window != WindowId::None)
                    m_ops->FocusWindow(c->window);
            }
            for (const auto &child : node->children)
                m_model.SetMemberActive(child.get(), true);
            MarkNodeActive(node, ctrl);
            break;
        }
        case nkCompareRun: {
            for (const auto &sibling : node->parent->children) {
                if (sibling.get() != node)
                    m_model.SetMemberActive(sibling.get(), false);
            }
            MarkNodeActive(node, ctrl);
            // The selection goes to the Compare folder, the member's grandparent; that top-level
            // node opens nothing.
            Select(node->parent->parent, ctrl);
            break;
        }
        default:
            break;
        }
    }
    // Channel clicks return here when their run has no first window.
    m_lastNode = node;
}

void RunTreeNavigation::TreeViewRightClick(TreeNode *node, bool ctrl)
{
    // Right clicks act only on channels, and call the handler directly so the selection stays
    // where it is.
    if (!node || node->kind() != nkChannel)
        return;
    m_soloClick = true;
    TreeViewChange(node, ctrl);
    m_soloClick = false;
}

void RunTreeNavigation::TreeViewEdited(TreeNode *node, const QString &text)
{
    auto *c = node ? node->record<TCompareNodeData>() : nullptr;
    // Only compare groups take label edits; other nodes ignore them.
    if (!c)
        return;
    m_model.SetText(node, text);
    if (c->window != WindowId::None && m_ops)
        m_ops->SetCompareCaption(c->window, text);
}

} // namespace runscope
