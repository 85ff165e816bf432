/*
 * Draws the activities layer. The thread is tied to chActivities, starts as soon as it is
 * constructed and shuts down in its destructor. Labels are not supported, so both label calls
 * report false. Each pass marks the whole image as the layer's content and draws the activity list
 * given to the constructor.
 */
#include "methoddrawingthread.h"

namespace runscope {

TMethodDrawingThread::TMethodDrawingThread(Layer &layer, DrawingThreadOwner &owner,
                                           const ActivityList &activities)
    : TDrawingThread(layer, chActivities, owner), m_activities(activities)
{
    Start();
}

TMethodDrawingThread::~TMethodDrawingThread() { Shutdown(); }

bool TMethodDrawingThread::AddLabel(const data_point_label *) { return false; }
bool TMethodDrawingThread::RemoveLastLabel(const data_point_label *) { return false; }

PassOutcome TMethodDrawingThread::RunPass(QImage &image, const DrawingParameters &parameters,
                                          const std::atomic<bool> &cancel)
{
    m_layer.content = image.rect(); // under the layer lock, as the pass
    return DrawActivityPass(image, m_activities, parameters, cancel);
}

} // namespace runscope
