#pragma once
// The drawing thread of the activity channel (13). It carries no labels.

#include "drawingthread.h"
#include "graph/render/activitypass.h"
#include "graph/render/eventmarkerpass.h"

namespace runscope {

class TMethodDrawingThread : public TDrawingThread {
public:
    // `activities` and `markers` (error entries drawn under the job band) must stay
    // unchanged and alive until Shutdown returns; `lastSecond` is the run's last second.
    TMethodDrawingThread(Layer &layer, DrawingThreadOwner &owner, const ActivityList &activities,
                         const std::vector<TimeMarker> *markers = nullptr, std::int64_t lastSecond = 0);
    ~TMethodDrawingThread() override;

    bool AddLabel(const data_point_label *label) override;
    bool RemoveLastLabel(const data_point_label *label) override;

protected:
    bool NothingToDraw() const override { return m_activities.empty(); }
    PassOutcome RunPass(QImage &image, const DrawingParameters &parameters, const std::atomic<bool> &cancel) override;

private:
    const ActivityList &m_activities;
    const std::vector<TimeMarker> *m_markers;
    std::int64_t m_lastSecond;
    TouchedRows m_touched; // what the last pass painted; under the layer lock
};

} // namespace runscope
