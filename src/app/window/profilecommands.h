#pragma once
// The colour commands: "Change Line Color" (the next line picked in the active graph window
// gets a colour from the colour dialog) and "Set As Default Profile"; the tree panel's width
// kept in the settings. User-interface thread only.

#include "app/nodedata.h"
#include "app/settingsstore.h"

#include <cstdint>

namespace runscope {

class ActionTable;
class MdiWindows;
class RunTreeNavigation;
class UserPorts;
struct ColorProfile;

class ProfileCommands {
public:
    ProfileCommands(const ActionTable &actions, MdiWindows &windows, RunTreeNavigation &tree, UserPorts &ports,
                    const SettingsStore &settings, ColorProfile &profile)
        : m_actions(actions), m_windows(windows), m_tree(tree), m_ports(ports), m_settings(settings), m_profile(profile)
    {
    }

    // The action flipped its own check mark when it was triggered.
    void ChangeLineColor1Execute();
    // The colour dialog for a channel of the run shown in the active graph window.
    void PickChannelColor(TViewNodeData *run, int channel);
    void SetAsDefaultProfile1Execute();
    // The active graph window's colours and shown channels become the default profile.
    void SaveDefaultProfile();
    void Splitter1Moved(int treeWidth);

private:
    const ActionTable &m_actions;
    MdiWindows &m_windows;
    RunTreeNavigation &m_tree;
    UserPorts &m_ports;
    const SettingsStore &m_settings;
    ColorProfile &m_profile;
};

} // namespace runscope
