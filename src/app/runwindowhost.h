#pragma once
// What one graph window gets from the workspace: the user ports, the run's tree record and
// node, the label mode. One host per run window; it forgets the record once the window has
// closed.

#include "graph/canvas/graphwindowhost.h"
#include "keystate.h"
#include "nodedata.h"

#include <functional>

namespace runscope {

class RunTreeNavigation;
class RunWorkspace;
struct StartupModes;

// What every run window's host reads of the frame.
struct RunWindowContext {
    RunTreeNavigation &tree;
    UserPorts &ports;
    const StartupModes &modes;
    const KeyState &keys;
    std::function<bool()> labelMode; // "Apply Coordinates" is checked
    // Pointer interaction.
    std::function<bool()> areaMode;      // "Calculate area" is checked
    std::function<bool()> colorPickMode; // "Set Line Color" is checked
    std::function<void()> endAreaMode;
    std::function<void(int, const QString &)> setReadout; // status panel 1 or 2
    std::function<void(int, int)> panAllWindows;
    std::function<void(TViewNodeData *, int)> pickChannelColor;
    // An error of a drawing thread; empty: a message box through the ports.
    std::function<void(const QString &)> showError;
};

class RunWindowHost : public GraphWindowHost {
public:
    RunWindowHost(RunWorkspace &workspace, TViewNodeData &run, WindowId id);

    UserPorts &ports() override;
    bool expertMode() const override;
    bool labelMode() const override;
    void showError(const QString &text) override;
    void setChannelSource(int channel, const QString &path) override;
    void setChannelCaption(int channel, const QString &caption) override;
    void setRunHint(const QString &hint) override;
    void setRunTextColor(std::uint32_t color) override;
    GraphCanvas *otherRunWindow() override;
    void markNodeActive() override;
    void markNodeInactive(bool closing) override;
    void windowClosed() override;
    void drawingFinished() override;
    bool areaMode() const override { return m_ctx.areaMode && m_ctx.areaMode(); }
    bool colorPickMode() const override { return m_ctx.colorPickMode && m_ctx.colorPickMode(); }
    void endAreaMode() override;
    void setReadout(int panel, const QString &text) override;
    bool panAllWindows(int dx, int dy) override;
    void pickChannelColor(int channel) override;
    QString channelCaptionOf(int channel) override;

private:
    RunWorkspace &m_workspace;
    const RunWindowContext &m_ctx;
    TViewNodeData *m_run;
    WindowId m_id;
};

} // namespace runscope
