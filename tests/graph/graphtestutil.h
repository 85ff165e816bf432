#pragma once
// Helpers for the window tests: synthetic runs and waiting for drawing to complete.

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/passgate.h"
#include "pictures.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cmath>
#include <functional>

namespace runscope::test {

// A run whose channel c holds `seconds` samples of value f(t).
inline RunData syntheticRun(int seconds, std::initializer_list<int> channels,
                            const std::function<double(int, int)> &value)
{
    RunData run;
    run.runFolder = QStringLiteral("/data/LogFiles/Run1");
    run.ensureAllSlots();
    for (int c : channels) {
        SampleList &s = run.newSampleList(c);
        s.reserve(std::size_t(seconds));
        for (int t = 0; t < seconds; ++t)
            s.push_back(SampleData{value(c, t), t, 0});
    }
    run.totalSeconds = seconds > 0 ? seconds - 1 : 0;
    return run;
}

// Watches the events the user-interface thread delivers: each ends the local loop's round.
class EventWatch : public QObject {
public:
    explicit EventWatch(QEventLoop &loop) : m_loop(loop) { QCoreApplication::instance()->installEventFilter(this); }
    ~EventWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject *, QEvent *) override
    {
        m_loop.quit(); // takes effect once the event has been handled
        return false;
    }

private:
    QEventLoop &m_loop;
};

// Runs the user-interface thread's events until `done` holds, looking again after every
// event delivered: for conditions an event brings about (a report of a window, a timer, a
// window-system message, a flag a test host sets). False when the deadline came first.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    if (done())
        return true;
    const QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    expiry.start(timeoutMs);
    const EventWatch watch(loop);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        loop.exec();
    }
    return true;
}

// Until `count` passes in all have come to the gate, the user-interface thread's events
// running meanwhile (a pass starts on the draw tick). Each pass that comes posts an event.
inline bool waitEntered(PassGate &gate, std::size_t count, int timeoutMs = 10000)
{
    QObject wakeTarget;
    gate.SetOnEntered([&wakeTarget] {
        QMetaObject::invokeMethod(
            &wakeTarget, [] {}, Qt::QueuedConnection);
    });
    const bool entered = waitFor([&] { return gate.Entered().size() >= count; }, timeoutMs);
    gate.SetOnEntered({});
    return entered;
}

inline bool waitDrawn(GraphCanvas &canvas)
{
    return WaitUntilDrawn(canvas, 10000);
}

} // namespace runscope::test
