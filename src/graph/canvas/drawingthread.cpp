/*
 * Runs one channel layer's drawing passes on a background thread. Callers post parameters with
 * SetParametersAndWake. Loop takes the latest request, hides the layer, draws under the layer's
 * mutex after an optional PassGate admits it, and shows the layer again only when the pass
 * completed without error, then tells the owner. m_mutex guards the pending, drawing, gate and
 * error state. m_cancelRequested is atomic so a running pass can poll it, and m_idle wakes
 * WaitUntilIdle.
 */
#include "drawingthread.h"

#include "passgate.h"
#include "threadpriority.h"

#include <exception>

namespace runscope {

TDrawingThread::TDrawingThread(Layer &layer, int channel, DrawingThreadOwner &owner)
    : m_layer(layer), m_channel(channel), m_owner(owner)
{
}

TDrawingThread::~TDrawingThread()
{
    Shutdown();
}

void TDrawingThread::Start()
{
    // The stop callback takes and releases m_mutex before notifying. A loop that has checked its
    // predicate but not yet started waiting cannot miss the wake.
    m_thread = BackgroundWork([this](std::stop_token stop) { Loop(stop); },
                              [this] {
                                  {
                                      const std::lock_guard lock(m_mutex);
                                  }
                                  m_wake.notify_all();
                              });
}

void TDrawingThread::Shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        // Shutdown first cancels any pass in progress, so stopping does not wait for a full
        // drawing.
        m_cancelRequested.store(true);
    }
    WakeCancelledPass();
    m_thread.stop(); // wakes a waiting loop
}

void TDrawingThread::WakeCancelledPass()
{
    PassGate *gate = nullptr;
    {
        std::lock_guard lock(m_mutex);
        gate = m_gate;
    }
    if (gate)
        gate->Wake();
    PassCancelled();
}

void TDrawingThread::SetParametersAndWake(const DrawingParameters &parameters)
{
    {
        std::lock_guard lock(m_mutex);
        // A newer request replaces one not yet taken up, so only the latest parameters are drawn.
        m_pending = parameters;
        m_hasPending = true;
    }
    m_wake.notify_all();
}

void TDrawingThread::CancelPass()
{
    bool running = false;
    {
        std::lock_guard lock(m_mutex);
        // A request not yet taken up is dropped too: a cancelled layer must stay hidden.
        m_hasPending = false;
        // With no pass running, the layer is hidden here. Otherwise the running pass sees the
        // flag, its outcome becomes Cancelled and the layer stays hidden.
        running = m_drawing;
        if (running)
            m_cancelRequested.store(true);
        else
            SetLayerVisible(false);
    }
    m_idle.notify_all();
    if (running)
        WakeCancelledPass();
}

bool TDrawingThread::IsIdle() const
{
    std::lock_guard lock(m_mutex);
    return !m_drawing && !m_hasPending;
}

bool TDrawingThread::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return !m_drawing && !m_hasPending; });
}

void TDrawingThread::SetPassGate(PassGate *gate)
{
    std::lock_guard lock(m_mutex);
    m_gate = gate;
}

bool TDrawingThread::AddLabel(const data_point_label *)
{
    return true;
}
const data_point_label *TDrawingThread::FindLabel(const data_point_label &) const
{
    return nullptr;
}
bool TDrawingThread::RemoveLastLabel(const data_point_label *)
{
    return false;
}
QString TDrawingThread::LabelText(const data_point_label &) const
{
    return QString();
}

void TDrawingThread::SetLayerVisible(bool on)
{
    // The owner is told only when visibility actually changes.
    if (m_layer.visible() == on)
        return;
    m_layer.setVisible(on);
    m_owner.LayerVisibilityChanged(m_channel);
}

void TDrawingThread::Loop(std::stop_token stop)
{
    LowerCurrentThreadPriority();
    for (;;) {
        DrawingParameters params;
        PassGate *gate = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_hasPending || stop.stop_requested(); });
            if (stop.stop_requested())
                return;
            // The error of the previous pass is passed to the owner only when the next request is
            // taken up, while m_mutex is held.
            if (!m_error.isEmpty()) {
                m_owner.DrawingThreadError(m_channel, m_error);
                m_error.clear();
            }
            params = m_pending;
            gate = m_gate;
            m_hasPending = false;
            m_drawing = true;
            // The flag is cleared only as a new pass begins, so a cancel sent before this was
            // already handled by dropping the request.
            m_cancelRequested.store(false);
        }
        PassOutcome outcome = PassOutcome::Cancelled;
        QString error;
        {
            std::lock_guard lock(m_mutex);
            // The layer is hidden while it is drawn, so a half-drawn bitmap is not shown.
            SetLayerVisible(false);
        }
        try {
            if (NothingToDraw()) {
                outcome = PassOutcome::Nothing;
            } else {
                std::lock_guard canvas(m_layer.mutex);
                m_layer.ensureSizeLocked(params.width, params.height);
                // A gate that refuses leaves the outcome Cancelled, so the layer stays hidden and
                // the owner is not told.
                if (!gate || gate->Pass(m_channel, params.token, m_cancelRequested))
                    outcome = RunPass(m_layer.image, params, m_cancelRequested);
            }
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        } catch (...) {
            error = QStringLiteral("Unknown error while drawing");
        }
        {
            std::lock_guard lock(m_mutex);
            m_drawing = false;
            m_error = error;
            // A cancel that came after the pass's last look at the flag still counts.
            if (m_cancelRequested.load())
                outcome = PassOutcome::Cancelled;
            if (error.isEmpty() && outcome == PassOutcome::Completed)
                SetLayerVisible(true);
        }
        m_idle.notify_all();
        // Errors and cancelled passes skip LayerFinished and CheckLayersFinished.
        if (!error.isEmpty() || outcome == PassOutcome::Cancelled)
            continue;
        m_owner.LayerFinished(m_channel, params.token);
        m_owner.CheckLayersFinished();
    }
}

} // namespace runscope
