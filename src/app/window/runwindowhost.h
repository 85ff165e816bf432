#pragma once
// What one graph window gets from the main window: the status bar, the run's tree record
// and node, the user ports. One host per run window; it forgets the record once the window
// has closed.

#include "graphwindowhost.h"

namespace runscope {

class TMainForm;
class TMDIChild;
struct TViewNodeData;

class RunWindowHost : public GraphWindowHost {
public:
    RunWindowHost(TMainForm &main, TViewNodeData &run) : m_main(main), m_run(&run) {}
    void setWindow(TMDIChild *window) { m_window = window; }

    UserPorts &ports() override;
    bool expertMode() const override;
    bool labelMode() const override;
    void setChannelSource(int channel, const QString &path) override;
    void setChannelCaption(int channel, const QString &caption) override;
    void setRunHint(const QString &hint) override;
    void setRunTextColor(std::uint32_t color) override;
    GraphCanvas *otherRunWindow() override;
    void markNodeActive() override;
    void markNodeInactive(bool closing) override;
    void windowClosed() override;

private:
    TMainForm &m_main;
    TViewNodeData *m_run;
    TMDIChild *m_window = nullptr;
};

} // namespace runscope
