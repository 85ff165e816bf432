/*
 * Carries out the colour commands against the active graph window, the run tree and the user's
 * ports for status text and dialogs. ChangeLineColor1Execute only arms line picking and expands
 * the active window's run. PickChannelColor then handles the picked channel. The default-profile
 * command reads the colours and shown state of the active window's 16 channels into the settings.
 */
#include "profilecommands.h"

#include "actions.h"
#include "app/profile.h"
#include "app/treenavigation.h"
#include "graph/widgets/mdichild.h"
#include "mdiwindows.h"

#include <QAction>

#include <array>

namespace runscope {

void ProfileCommands::ChangeLineColor1Execute()
{
    QAction *change = m_actions[Act::ChangeLineColor1];
    // Picking a line colour excludes the coordinate and total-flow modes, so both lose their check
    // mark whichever way this action went.
    m_actions[Act::ApplyCoordinate1]->setChecked(false);
    m_actions[Act::TotalFlow1]->setChecked(false);
    if (change->isChecked()) {
        m_ports.setStatusText(QStringLiteral("Select line to change its color!"));
        // Expanding the run shows its channel nodes in the tree.
        if (TViewNodeData *run = m_tree.RunOfWindow(m_windows.activeWindow()))
            m_tree.model().SetExpanded(run->node, true);
    } else {
        m_ports.setStatusText(QStringLiteral("Ready."));
    }
}

void ProfileCommands::PickChannelColor(TViewNodeData *run, int channel)
{
    TMDIChild *w = m_windows.ActiveGraphWindow();
    // A negative channel, a missing window or a missing run ends the pick with "Ready." and no
    // dialog.
    if (channel < 0 || !w || !run) {
        m_ports.setStatusText(QStringLiteral("Ready."));
        return;
    }
    TreeNode *node = RunTreeModel::FindChannelNode(*run, channel);
    if (!node)
        return;
    RunTreeModel &model = m_tree.model();
    // The node is marked only while the dialog is up, and the mark is cleared whether or not a
    // colour was chosen.
    model.SetPickingColor(node, true);
    m_ports.setStatusText(QStringLiteral("Select new color for ") + node->data->name);
    // The dialog starts at the channel's current colour; when it is cancelled, neither the tree
    // record nor the window changes.
    if (const auto color = m_ports.pickColor(w->ChannelColor(channel))) {
        node->record<TChildNodeData>()->color = *color;
        w->SetChannelColor(channel, *color);
        model.Repaint();
    }
    m_ports.setStatusText(QStringLiteral("Ready."));
    model.SetPickingColor(node, false);
}

void ProfileCommands::SetAsDefaultProfile1Execute()
{
    if (m_ports.confirm(
            QStringLiteral("Set as default Profile?\nThis will overwrite the default profile for current user!")))
        SaveDefaultProfile();
}

void ProfileCommands::SaveDefaultProfile()
{
    TMDIChild *w = m_windows.ActiveGraphWindow();
    if (!w)
        return;
    // The profile covers exactly channels 0 to 15 of the active window.
    std::array<std::uint32_t, 16> colors{};
    std::array<bool, 16> shown{};
    for (int i = 0; i < 16; ++i) {
        colors[static_cast<std::size_t>(i)] = w->ChannelColor(i);
        shown[static_cast<std::size_t>(i)] = w->ChannelShown(i);
    }
    runscope::SaveDefaultProfile(m_settings, colors, shown, m_profile);
}

void ProfileCommands::Splitter1Moved(int treeWidth)
{
    SaveSplitterPosition(m_settings, treeWidth);
}

} // namespace runscope
