#include "methoddrawingthread.h"

namespace runscope {

TMethodDrawingThread::TMethodDrawingThread(Layer &layer, DrawingThreadOwner &owner, const ActivityList &activities,
                                           const std::vector<TimeMarker> *markers, std::int64_t lastSecond)
    : TDrawingThread(layer, chActivities, owner), m_activities(activities), m_markers(markers), m_lastSecond(lastSecond)
{
    Start();
}

TMethodDrawingThread::~TMethodDrawingThread()
{
    Shutdown();
}

bool TMethodDrawingThread::AddLabel(const data_point_label *)
{
    return false;
}
bool TMethodDrawingThread::RemoveLastLabel(const data_point_label *)
{
    return false;
}

PassOutcome TMethodDrawingThread::RunPass(QImage &image, const DrawingParameters &parameters,
                                          const std::atomic<bool> &cancel)
{
    // Everything but what the previous pass painted is already transparent.
    TouchedRows painted;
    PassOutcome outcome = DrawActivityPass(image, m_activities, parameters, cancel, &painted, &m_touched);
    if (outcome != PassOutcome::Cancelled && m_markers && !m_markers->empty()) {
        const QRect before = painted.bounds();
        DrawEventMarkers(image, *m_markers, parameters, m_lastSecond, &painted);
        if (painted.bounds() != before)
            outcome = PassOutcome::Completed; // markers shown even where no job is in view
    }
    // Under the layer lock, as the pass.
    m_touched = painted;
    m_layer.content = m_touched.bounds().intersected(image.rect());
    return outcome;
}

} // namespace runscope
