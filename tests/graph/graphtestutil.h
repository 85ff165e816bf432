#pragma once
// Helpers for the window tests: synthetic runs and waiting for drawing to complete.

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "pictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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

// For conditions no event reports (a pass gate reached, a flag of a test host).
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

inline bool waitDrawn(GraphCanvas &canvas)
{
    return WaitUntilDrawn(canvas, 10000);
}

} // namespace runscope::test
