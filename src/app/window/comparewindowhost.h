#pragma once
// What one compare window gets from the frame: its tree record (member runs, which of them
// are active, the node's pictures) and the members' graph windows, opened through the tree
// when a run has none. One host per compare window; it forgets the record once the window
// has closed.

#include "app/nodedata.h"
#include "graph/compare/comparecomposition.h"
#include "runwindowhost.h"

namespace runscope {

class MdiWindows;

class CompareWindowHost : public CompareHost {
public:
    CompareWindowHost(const RunWindowContext &context, MdiWindows &windows, TCompareNodeData &compare, WindowId id)
        : m_ctx(context), m_windows(windows), m_compare(&compare), m_id(id)
    {
    }

    int memberCount() const override;
    GraphCanvas *member(int i) override;
    GraphCanvas *openMember(int i) const override;
    bool memberActive(int i) const override;
    void setMemberChannelColor(int i, int channel, std::uint32_t color) override;
    void sizeMember(int i, QSize size) override;
    void processEvents() override;
    bool labelMode() const override;
    void markNodeActive() override;
    void markNodeInactive(bool closing) override;
    void windowClosed() override;

private:
    TViewNodeData *run(int i) const;
    WindowId openWindow(int i) const;

    const RunWindowContext &m_ctx;
    MdiWindows &m_windows;
    TCompareNodeData *m_compare;
    WindowId m_id;
};

} // namespace runscope
