#include "drawingwait.h"

#include "graphcanvas.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace runscope {

namespace {

// The draw tick's interval: a timer started after it with this interval fires after it.
constexpr int kDrawTickMs = 10;

bool Settled(const std::vector<GraphCanvas *> &canvases)
{
    for (const GraphCanvas *c : canvases)
        if (!c->IsDrawingComplete() || c->NotifyTimerActive())
            return false;
    return true;
}

} // namespace

bool WaitUntilDrawn(const std::vector<GraphCanvas *> &canvases, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    QEventLoop loop;
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Every report that can end the wait wakes the loop; the state is checked after each.
    for (GraphCanvas *c : canvases) {
        QObject::connect(c, &GraphCanvas::DrawingFinished, &loop, &QEventLoop::quit);
        QObject::connect(c, &GraphCanvas::LayersChanged, &loop, &QEventLoop::quit);
        // A pass that ends reports to the canvas's check, which does not always end in a
        // "drawing finished" report (the done flags of two rounds can meet), so the last
        // pass of a drawing may wake nothing else. Queued after the canvas's own handler,
        // the wait looks again once the check has run.
        QObject::connect(c, &GraphCanvas::LayersFinishedCheckWanted, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    for (;;) {
        // Reports the drawing threads have already posted are taken first: a finished pass
        // starts the "drawing finished" report, which the wait then sees pending.
        QCoreApplication::sendPostedEvents();
        if (Settled(canvases))
            return true;
        if (deadline.hasExpired())
            return false;
        expiry.start(int(std::max<qint64>(1, deadline.remainingTime())));
        loop.exec();
    }
}

bool WaitUntilDrawn(GraphCanvas &canvas, int deadlineMs)
{
    return WaitUntilDrawn(std::vector<GraphCanvas *>{&canvas}, deadlineMs);
}

bool WaitUntilRequestCarriedOut(GraphCanvas &canvas, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    QEventLoop loop;
    while (canvas.DrawTimerActive()) {
        if (deadline.hasExpired())
            return false;
        QTimer::singleShot(kDrawTickMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace runscope
