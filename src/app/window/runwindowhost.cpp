/*
 * Forwards one run window's requests to the main form; each run-specific call checks m_run, so a
 * host whose window has closed does nothing. Channel changes go through the tree navigation, while
 * hint and colour are written into the run record directly.
 */
#include "runwindowhost.h"

#include "mainform.h"
#include "mdichild.h"

#include <QAction>

namespace runscope {

UserPorts &RunWindowHost::ports() { return m_main.ports(); }

bool RunWindowHost::expertMode() const { return m_main.modes.expertMode; }

bool RunWindowHost::labelMode() const
{
    // A missing action reads as label mode off.
    QAction *a = m_main.action(QStringLiteral("ApplyCoordinate1"));
    return a && a->isChecked();
}

void RunWindowHost::setChannelSource(int channel, const QString &path)
{
    if (m_run)
        m_main.tree().SetChannelSource(*m_run, channel, path);
}

void RunWindowHost::setChannelCaption(int channel, const QString &caption)
{
    if (m_run)
        m_main.tree().SetChannelCaption(*m_run, channel, caption);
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
        m_main.tree().Repaint();
    }
}

GraphCanvas *RunWindowHost::otherRunWindow()
{
    // Example: with this window in slot 0, slot 1's canvas is returned; the same window in both
    // slots gives null.
    if (!m_run || !m_run->windows[0] || !m_run->windows[1])
        return nullptr;
    TMDIChild *other = m_run->windows[0] == m_window ? m_run->windows[1] : m_run->windows[0];
    return other == m_window ? nullptr : &other->canvas();
}

void RunWindowHost::markNodeActive()
{
    // Tree marking is skipped while the main form shuts down.
    if (m_run && !m_main.shuttingDown)
        m_main.tree().MarkNodeActive(m_run->node);
}

void RunWindowHost::markNodeInactive(bool closing)
{
    if (m_run && !m_main.shuttingDown)
        m_main.tree().MarkNodeInactive(m_run->node, closing);
}

void RunWindowHost::windowClosed()
{
    if (m_run) {
        // Frees this window's slot before the record is forgotten.
        for (TMDIChild *&slot : m_run->windows)
            if (slot == m_window)
                slot = nullptr;
    }
    m_run = nullptr;
}

} // namespace runscope
