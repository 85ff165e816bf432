#pragma once
// The drawing thread of the activity channel (13). It carries no labels.

#include "drawingthread.h"
#include "graph/render/activitypass.h"

namespace runscope {

class TMethodDrawingThread : public TDrawingThread {
public:
    // `activities` must stay unchanged and alive until Shutdown returns.
    TMethodDrawingThread(Layer &layer, DrawingThreadOwner &owner, const ActivityList &activities);
    ~TMethodDrawingThread() override;

    bool AddLabel(const data_point_label *label) override;
    bool RemoveLastLabel(const data_point_label *label) override;

protected:
    bool NothingToDraw() const override { return m_activities.empty(); }
    PassOutcome RunPass(QImage &image, const DrawingParameters &parameters, const std::atomic<bool> &cancel) override;

private:
    const ActivityList &m_activities;
    TouchedRows m_touched; // what the last pass painted; under the layer lock
};

} // namespace runscope
