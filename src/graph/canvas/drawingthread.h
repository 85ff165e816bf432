#pragma once
// The drawing threads of a graph window: one per channel, each drawing its channel's
// layer. Protocol (all calls from the user-interface thread):
//  - SetParametersAndWake stores the newest parameters; a waiting thread starts a pass,
//    a drawing one starts the next pass with the newest parameters when the current one
//    ends: a request is never lost, and requests during a pass collapse into one.
//  - CancelPass hides the layer of a waiting thread, or makes a running pass stop at its
//    next sample (the abandoned pass leaves the layer hidden and reports nothing).
//  - Shutdown cancels, asks the loop to stop and joins. The thread never waits for the
//    user-interface thread, so joining cannot deadlock.
// The thread is the program's background work (base/backgroundwork.h) at a lowered priority.
// The owner outlives the thread; its callbacks run on the drawing thread and must only
// post work to the user-interface thread.

#include "graph/render/drawparams.h"
#include "graph/render/layer.h"

#include "base/backgroundwork.h"
#include "logdata/rundata.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace runscope {

class PassGate;

class DrawingThreadOwner {
public:
    virtual ~DrawingThreadOwner() = default;
    // A pass completed (or found nothing to draw) for the layer start `token`.
    // Then CheckLayersFinished, which the owner runs on its user-interface thread.
    virtual void LayerFinished(int channel, std::uint64_t token) = 0;
    virtual void CheckLayersFinished() = 0;
    // The layer was shown or hidden: the display should repaint.
    virtual void LayerVisibilityChanged(int channel) = 0;
    // The error of a failed pass, reported when the thread is woken next.
    virtual void DrawingThreadError(int channel, const QString &message) = 0;
};

class TDrawingThread {
public:
    TDrawingThread(Layer &layer, int channel, DrawingThreadOwner &owner);
    virtual ~TDrawingThread();
    TDrawingThread(const TDrawingThread &) = delete;
    TDrawingThread &operator=(const TDrawingThread &) = delete;

    void Shutdown();
    void SetParametersAndWake(const DrawingParameters &parameters);
    void CancelPass();
    virtual bool AddLabel(const data_point_label *label);
    virtual const data_point_label *FindLabel(const data_point_label &label) const;
    virtual bool RemoveLastLabel(const data_point_label *label);
    virtual QString LabelText(const data_point_label &label) const;
    // Changes the text of a label of this channel without racing a pass that draws it.
    virtual void SetLabelText(data_point_label &label, const QString &text) { label.text = text; }

    int channel() const { return m_channel; }
    // True while no pass runs and none is pending (tests and benchmarks).
    bool IsIdle() const;
    // Waits until IsIdle holds; false on timeout (tests).
    bool WaitUntilIdle(std::chrono::milliseconds timeout);
    // Tests: the passes taken up from now on wait at `gate` (nullptr: none) before drawing.
    void SetPassGate(PassGate *gate);

protected:
    // Starts the loop; derived constructors call it once their state is complete.
    void Start();
    // True when a pass would find nothing to draw (no data): the layer is then left alone
    // (hidden, not even resized) and the pass reported finished at once.
    virtual bool NothingToDraw() const { return false; }
    // One pass under the layer lock. Runs on the drawing thread.
    virtual PassOutcome RunPass(QImage &image, const DrawingParameters &parameters,
                                const std::atomic<bool> &cancel) = 0;
    // The cancel flag of a running pass was set: a pass that waits on something of its own
    // wakes to look at it. Called on the user-interface thread, outside the thread's lock.
    virtual void PassCancelled() {}

    Layer &m_layer;

private:
    void Loop(std::stop_token stop);
    void SetLayerVisible(bool on);
    // A pass waiting at the gate or in RunPass looks at the cancel flag.
    void WakeCancelledPass();

    const int m_channel;
    DrawingThreadOwner &m_owner;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle; // the thread became idle
    DrawingParameters m_pending;
    bool m_hasPending = false;
    bool m_drawing = false;
    QString m_error;            // of the last failed pass; guarded by m_mutex
    PassGate *m_gate = nullptr; // guarded by m_mutex
    std::atomic<bool> m_cancelRequested{false};
    BackgroundWork m_thread; // last: stopped and joined before the state above goes
};

} // namespace runscope
