#pragma once
// What one compare window gets from the workspace: its tree record (member runs, which of
// them are active, the node's pictures) and the members' graph windows. A member without a
// window gets one only when asked to (ensureMemberWindow), as selecting its run would. One
// host per compare window; it forgets the record once the window has closed.

#include "graph/compare/comparecomposition.h"
#include "nodedata.h"
#include "runwindowhost.h"

namespace runscope {

class RunWorkspace;

class CompareWindowHost : public CompareHost {
public:
    CompareWindowHost(RunWorkspace &workspace, TCompareNodeData &compare, WindowId id);

    int memberCount() const override;
    GraphCanvas *ensureMemberWindow(int i) override;
    GraphCanvas *openMember(int i) const override;
    bool memberActive(int i) const override;
    void setMemberChannelColor(int i, int channel, std::uint32_t color) override;
    void sizeMember(int i, QSize size) override;
    void processEvents() override;
    bool labelMode() const override;
    void markNodeActive() override;
    void markNodeInactive(bool closing) override;
    void windowClosed() override;

    // The graph window member i stands for (a run listed twice: its first listing the
    // run's first window, its second listing the second); None when it has none.
    WindowId memberWindow(int i) const;

private:
    TViewNodeData *run(int i) const;

    RunWorkspace &m_workspace;
    const RunWindowContext &m_ctx;
    TCompareNodeData *m_compare;
    WindowId m_id;
};

} // namespace runscope
