#include "methoddrawingthread.h"

namespace runscope {

TMethodDrawingThread::TMethodDrawingThread(Layer &layer, DrawingThreadOwner &owner, const ActivityList &activities)
    : TDrawingThread(layer, chActivities, owner), m_activities(activities)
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
    const PassOutcome outcome = DrawActivityPass(image, m_activities, parameters, cancel, &painted, &m_touched);
    // Under the layer lock, as the pass.
    m_touched = painted;
    m_layer.content = m_touched.bounds().intersected(image.rect());
    return outcome;
}

} // namespace runscope
