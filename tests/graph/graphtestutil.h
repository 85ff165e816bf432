#pragma once
// Helpers for the window tests: synthetic runs and waiting for drawing to complete.

#include "eventwait.h"
#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/passgate.h"
#include "pictures.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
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

// Until `count` passes in all have come to the gate, the user-interface thread's events
// running meanwhile (a pass starts on the draw tick). Each pass that comes wakes the
// user-interface thread's event dispatcher (thread-safe, nothing allocated on the drawing
// thread), so the wait looks again.
inline bool waitEntered(PassGate &gate, std::size_t count, int timeoutMs = 10000)
{
    QAbstractEventDispatcher *const ui = QAbstractEventDispatcher::instance();
    gate.SetOnEntered([ui] { ui->wakeUp(); });
    const bool entered = waitFor([&] { return gate.Entered().size() >= count; }, timeoutMs);
    gate.SetOnEntered({});
    return entered;
}

inline bool waitDrawn(GraphCanvas &canvas)
{
    return WaitUntilDrawn(canvas, 10000);
}

} // namespace runscope::test
