#include "comparewindowhost.h"

#include "treenavigation.h"
#include "workspace.h"

namespace runscope {

CompareWindowHost::CompareWindowHost(RunWorkspace &workspace, TCompareNodeData &compare, WindowId id)
    : m_workspace(workspace), m_ctx(workspace.context()), m_compare(&compare), m_id(id)
{
}

TViewNodeData *CompareWindowHost::run(int i) const
{
    if (!m_compare || i < 0 || i >= int(m_compare->runs.size()))
        return nullptr;
    return m_compare->runs[std::size_t(i)];
}

int CompareWindowHost::memberCount() const
{
    return m_compare ? int(m_compare->runs.size()) : 0;
}

// A run open in two windows is listed twice: its first listing is its first graph window,
// its second listing its second, as runscope-cli compare gives a folder named twice two
// windows. When that window is closed, the run's other one stands in.
WindowId CompareWindowHost::memberWindow(int i) const
{
    const TViewNodeData *r = run(i);
    if (!r)
        return WindowId::None;
    int earlier = 0;
    for (int j = 0; j < i; ++j)
        earlier += m_compare->runs[std::size_t(j)] == r;
    const std::size_t own = earlier % 2 == 0 ? 0 : 1;
    return r->windows[own] != WindowId::None ? r->windows[own] : r->windows[1 - own];
}

GraphCanvas *CompareWindowHost::openMember(int i) const
{
    return m_workspace.canvas(memberWindow(i));
}

GraphCanvas *CompareWindowHost::ensureMemberWindow(int i)
{
    if (GraphCanvas *open = openMember(i))
        return open;
    TViewNodeData *r = run(i);
    if (!r || !r->node || m_ctx.tree.shuttingDown())
        return nullptr;
    // The run has no window: the tree opens one as a selection of the run does (the new
    // window's activation selects the run node; selected first, it is not opened twice).
    if (m_ctx.tree.model().selected() != r->node)
        m_ctx.tree.Select(r->node, false);
    else
        m_workspace.OpenRunWindow(r->node);
    return openMember(i);
}

bool CompareWindowHost::memberActive(int i) const
{
    return m_compare && RunTreeNavigation::CompareMemberActive(*m_compare, i);
}

void CompareWindowHost::setMemberChannelColor(int i, int channel, std::uint32_t color)
{
    TViewNodeData *r = run(i);
    if (!r)
        return;
    if (TreeNode *node = RunTreeModel::FindChannelNode(*r, channel))
        node->record<TChildNodeData>()->color = color;
    if (GraphCanvas *c = openMember(i))
        c->SetChannelColor(channel, color);
    m_ctx.tree.model().Repaint();
}

void CompareWindowHost::sizeMember(int i, QSize size)
{
    if (const WindowId w = memberWindow(i); m_workspace.canvas(w))
        m_workspace.frame().SizeGraphArea(w, size);
}

void CompareWindowHost::processEvents()
{
    m_workspace.ProcessEvents();
}

bool CompareWindowHost::labelMode() const
{
    return m_ctx.labelMode && m_ctx.labelMode();
}

void CompareWindowHost::markNodeActive()
{
    if (m_compare && !m_ctx.tree.shuttingDown())
        m_ctx.tree.MarkNodeActive(m_compare->node, m_ctx.keys.ctrl);
}

void CompareWindowHost::markNodeInactive(bool closing)
{
    if (m_compare && !m_ctx.tree.shuttingDown())
        m_ctx.tree.MarkNodeInactive(m_compare->node, closing);
}

void CompareWindowHost::windowClosed()
{
    if (m_compare && m_compare->window == m_id) {
        m_compare->window = WindowId::None;
        m_compare->state = NodeState::Off;
    }
    m_compare = nullptr;
}

} // namespace runscope
