/*
 * Connects one run graph window to the run workspace and the context the workspace shares with
 * every run window. Ports, modes and the optional frame callbacks are read from that context.
 * Captions, sources, hints and colours are written into the run's record and the tree model. Each
 * optional callback is checked before it is called, so an unset one falls back to the base class
 * or does nothing. After windowClosed clears the run pointer, every method that touches the record
 * does nothing.
 */
#include "runwindowhost.h"

#include "profile.h"
#include "treemodel.h"
#include "treenavigation.h"
#include "workspace.h"

namespace runscope {

// m_ctx binds to whatever workspace.context() returns. The run pointer starts set, and only
// windowClosed clears it.
RunWindowHost::RunWindowHost(RunWorkspace &workspace, TViewNodeData &run, WindowId id)
    : m_workspace(workspace), m_ctx(workspace.context()), m_run(&run), m_id(id)
{
}

UserPorts &RunWindowHost::ports()
{
    return m_ctx.ports;
}

bool RunWindowHost::expertMode() const
{
    return m_ctx.modes.expertMode;
}

bool RunWindowHost::labelMode() const
{
    // An unset labelMode callback counts as off.
    return m_ctx.labelMode && m_ctx.labelMode();
}

void RunWindowHost::showError(const QString &text)
{
    if (m_ctx.showError)
        m_ctx.showError(text);
    else
        GraphWindowHost::showError(text);
}

void RunWindowHost::setChannelSource(int channel, const QString &path)
{
    if (m_run)
        m_ctx.tree.model().SetChannelSource(*m_run, channel, path);
}

void RunWindowHost::setChannelCaption(int channel, const QString &caption)
{
    if (m_run)
        m_ctx.tree.model().SetChannelCaption(*m_run, channel, caption);
}

void RunWindowHost::setRunHint(const QString &hint)
{
    if (m_run)
        m_run->hint = hint;
}

void RunWindowHost::setRunTextColor(std::uint32_t color)
{
    if (m_run) {
        m_run->textColor = color;
        // The text colour is shown in the tree through the model's text colour role, so the tree
        // is asked to repaint.
        m_ctx.tree.model().Repaint();
    }
}

GraphCanvas *RunWindowHost::otherRunWindow()
{
    // Both window slots must be filled, or the run has no second window to return.
    if (!m_run || m_run->windows[0] == WindowId::None || m_run->windows[1] == WindowId::None)
        return nullptr;
    // Takes whichever slot is not this window. If both slots hold m_id, other equals m_id and
    // nullptr is returned.
    const WindowId other = m_run->windows[0] == m_id ? m_run->windows[1] : m_run->windows[0];
    return other == m_id ? nullptr : m_workspace.canvas(other);
}

void RunWindowHost::markNodeActive()
{
    // Skipped while the tree shuts down. The Ctrl key state is passed along so the tree can react
    // to it.
    if (m_run && !m_ctx.tree.shuttingDown())
        m_ctx.tree.MarkNodeActive(m_run->node, m_ctx.keys.ctrl);
}

void RunWindowHost::markNodeInactive(bool closing)
{
    if (m_run && !m_ctx.tree.shuttingDown())
        m_ctx.tree.MarkNodeInactive(m_run->node, closing);
}

void RunWindowHost::windowClosed()
{
    // The tree is told only while the record is still held. Clearing m_run afterwards makes a
    // second windowClosed, and every record-touching call, do nothing.
    if (m_run)
        m_ctx.tree.WindowClosed(m_id);
    m_run = nullptr;
}

void RunWindowHost::drawingFinished()
{
    m_workspace.GraphDrawn(m_id);
}

void RunWindowHost::endAreaMode()
{
    if (m_ctx.endAreaMode)
        m_ctx.endAreaMode();
}

void RunWindowHost::setReadout(int panel, const QString &text)
{
    if (m_ctx.setReadout)
        m_ctx.setReadout(panel, text);
}

bool RunWindowHost::panAllWindows(int dx, int dy)
{
    // Returns false when no pan callback is set. True means the request went to the frame.
    if (!m_ctx.panAllWindows)
        return false;
    m_ctx.panAllWindows(dx, dy);
    return true;
}

void RunWindowHost::pickChannelColor(int channel)
{
    // m_run is passed as it stands, which may be null once the window has closed.
    if (m_ctx.pickChannelColor)
        m_ctx.pickChannelColor(m_run, channel);
}

QString RunWindowHost::channelCaptionOf(int channel)
{
    // The node's text: loading may have renamed it ("Autosampler load [N]").
    if (m_run)
        if (const TreeNode *node = RunTreeModel::FindChannelNode(*m_run, channel))
            return node->text;
    // Used when the run is gone or has no node for this channel.
    return GraphWindowHost::channelCaptionOf(channel);
}

} // namespace runscope
