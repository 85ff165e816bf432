// The graph window widget under the offscreen platform.
#include "graph/canvas/passgate.h"
#include "graph/widgets/mdichild.h"
#include "graphtestutil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QPointer>

#include <cmath>
#include <new>
#include <stdexcept>

using namespace runscope;
using namespace runscope::test;

namespace {

class MarkingHost : public StandaloneGraphHost {
public:
    void markNodeActive() override { marks.append(QStringLiteral("active")); }
    void markNodeInactive(bool closing) override
    {
        marks.append(closing ? QStringLiteral("inactive closing") : QStringLiteral("inactive"));
    }
    void windowClosed() override { marks.append(QStringLiteral("closed")); }
    QStringList marks;
};

// A host that fails as a full layer memory would, in a pointer handler or a timer.
class FailingHost : public StandaloneGraphHost {
public:
    void setReadout(int, const QString &) override
    {
        if (failReadout)
            throw std::bad_alloc();
    }
    void drawingFinished() override
    {
        if (failDrawn)
            throw std::runtime_error("no memory for the picture");
    }
    bool failReadout = false;
    bool failDrawn = false;
};

double wave(int c, int t)
{
    return 100 + 40 * c + 30 * std::sin(t / 20.0);
}

} // namespace

TEST(TMDIChild, ShowsTheRunOnScreen)
{
    TMDIChild window;
    window.resize(500, 400);
    window.show();
    window.SetShowDecorations(true);
    window.ShowChannel(0, true);
    window.SetChannelColor(0, 0x0000FF);
    window.canvas().AdoptRun(syntheticRun(900, {0}, wave));
    ASSERT_TRUE(waitDrawn(window.canvas()));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.canvas().PanelSize(), window.ImagePanel()->size());
    const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIsSet("RUNSCOPE_SCREENSHOT"))
        shot.save(qEnvironmentVariable("RUNSCOPE_SCREENSHOT"));
    EXPECT_GT(countColor(shot, QColor(255, 0, 0)), 300);
    EXPECT_GT(countColor(shot, QColor(0xC0, 0xC0, 0xC0)), 100);
    EXPECT_FALSE(window.IsCompareWindow());
}

TEST(TMDIChild, IdleWindowRunsNoTimer)
{
    TMDIChild window;
    window.resize(400, 300);
    window.show();
    window.ShowChannel(0, true);
    int finished = 0;
    QObject::connect(&window.canvas(), &GraphCanvas::DrawingFinished, [&] { ++finished; });
    window.canvas().AdoptRun(syntheticRun(600, {0}, wave));
    EXPECT_TRUE(window.canvas().DrawTimerActive()); // the first redraw waits for its tick
    ASSERT_TRUE(waitFor([&] { return finished >= 1 && window.canvas().IsDrawingComplete(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.canvas().DrawTimerActive());
    EXPECT_FALSE(window.canvas().NotifyTimerActive());
    // A deferred redraw (as after copying) runs the timer once, then it is idle again.
    window.RequestRedraw(RedrawRequest::All());
    EXPECT_TRUE(window.canvas().DrawTimerActive());
    ASSERT_TRUE(waitFor([&] { return finished >= 2 && window.canvas().IsDrawingComplete(); }));
    EXPECT_FALSE(window.canvas().DrawTimerActive());
    EXPECT_FALSE(window.canvas().NotifyTimerActive());
}

TEST(TMDIChild, CopyPutsTheFlattenedPictureOnTheClipboard)
{
    TMDIChild window;
    window.resize(300, 200);
    window.show();
    window.ShowChannel(1, true);
    window.SetChannelColor(1, 0xFF0000);
    window.canvas().AdoptRun(syntheticRun(300, {1}, [](int, int) { return 50.0; }));
    ASSERT_TRUE(waitDrawn(window.canvas()));
    window.CopyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(copied.isNull());
    EXPECT_GT(countColor(copied.convertToFormat(QImage::Format_RGB32), QColor(0, 0, 255)), 200);
}

TEST(TMDIChild, ClosingWhileDrawingStopsThreadsAndTellsTheHost)
{
    MarkingHost host;
    PassGate gate;
    QPointer<TMDIChild> window = new TMDIChild(&host);
    window->canvas().SetPassGate(&gate);
    window->resize(1400, 800);
    window->show();
    for (int c : {0, 1, 3, 4})
        window->ShowChannel(c, true);
    window->canvas().AdoptRun(syntheticRun(400000, {0, 1, 3, 4}, wave));
    ASSERT_TRUE(waitEntered(gate, 4)); // every pass is running
    window->ActivationChanged(true);
    window->close();
    EXPECT_EQ(host.marks,
              (QStringList{QStringLiteral("active"), QStringLiteral("inactive closing"), QStringLiteral("closed")}));
    EXPECT_EQ(host.script.status.last(), QStringLiteral("Ready."));
    ASSERT_TRUE(waitFor([&] { return window.isNull(); })); // freed when the close completes
}

// An error escaping a handler of the window is shown in an error box and the program goes
// on; it never leaves through Qt's event loop (that would end the program).
TEST(TMDIChild, AFailingHandlerIsShownAndTheWindowGoesOn)
{
    FailingHost host;
    TMDIChild window(&host);
    window.resize(400, 300);
    window.show();
    window.ShowChannel(0, true);
    window.canvas().AdoptRun(syntheticRun(900, {0}, wave));
    ASSERT_TRUE(waitDrawn(window.canvas()));

    // A pointer event through the event loop.
    host.failReadout = true;
    auto move = [&](QPointF at) {
        QCoreApplication::postEvent(window.ImagePanel(),
                                    new QMouseEvent(QEvent::MouseMove, at, window.ImagePanel()->mapToGlobal(at),
                                                    Qt::NoButton, Qt::NoButton, Qt::NoModifier));
    };
    move(QPointF(50, 50));
    move(QPointF(60, 50)); // a second failure before the box: one box
    ASSERT_TRUE(waitFor([&] { return !host.script.errors.isEmpty(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.script.errors, QStringList{QStringLiteral("std::bad_alloc")});

    // A timer: the drawing-finished notice.
    host.failReadout = false;
    host.failDrawn = true;
    window.RequestRedraw(RedrawRequest::All().Now());
    ASSERT_TRUE(waitFor([&] { return host.script.errors.size() == 2; }));
    EXPECT_EQ(host.script.errors.last(), QStringLiteral("no memory for the picture"));

    // The window goes on: it draws again and takes the pointer.
    host.failDrawn = false;
    window.RequestRedraw(RedrawRequest::All().Now());
    ASSERT_TRUE(waitDrawn(window.canvas()));
    move(QPointF(70, 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(host.script.errors.size(), 2);
    EXPECT_TRUE(window.isVisible());
}
