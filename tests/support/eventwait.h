#pragma once
// Waiting in a test for what an event brings about.

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <functional>

namespace runscope::test {

// Runs the user-interface thread's events until `done` holds, looking again after every
// round of events: for conditions an event brings about (a report of a window, a timer, a
// window-system message, a flag a test host sets). False when the deadline came first.
// Rounds of processEvents, not a nested QEventLoop: a window the test closed is freed by
// its deferred delete here as it is once control returns to the program's event loop.
inline bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
{
    bool expired = false;
    QTimer expiry; // wakes the last round; its firing is the deadline
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, [&expired] { expired = true; });
    expiry.start(timeoutMs);
    while (!done()) {
        if (expired)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace runscope::test
