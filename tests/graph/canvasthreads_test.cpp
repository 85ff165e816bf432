// The window core with its real drawing threads, without text (so it also runs without a
// GUI application and under ThreadSanitizer): completion, redraw storms, bursts of
// requests within one timer tick, and closing.
#include "graphtestutil.h"

#include "graph/canvas/passgate.h"

#include <gtest/gtest.h>

#include <variant>

using namespace runscope;
using namespace runscope::test;

namespace {
double ramp(int c, int t)
{
    return 10.0 * c + (t * 13 % 211);
}
} // namespace

TEST(GraphCanvasThreads, RedrawStormEndsWithEveryShownLayerDrawnForTheLastView)
{
    StandaloneGraphHost host;
    GraphCanvas canvas(host);
    canvas.SetPanelSize(QSize(800, 500));
    for (int c : {0, 1, 3, 4, 8})
        canvas.ShowChannel(c, true);
    canvas.AdoptRun(syntheticRun(50000, {0, 1, 3, 4, 8}, ramp));
    for (int i = 0; i < 40; ++i) {
        canvas.SetRequestedView(ViewParams{double(i * 100), -22, 1.0 + i, 1});
        canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
        if (i % 7 == 0)
            canvas.ShowChannel(3, i % 14 == 0);
        QCoreApplication::processEvents();
    }
    canvas.SetRequestedView(ViewParams{0, -22, 60, 1});
    ASSERT_TRUE(waitDrawn(canvas));
    canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    ASSERT_TRUE(waitDrawn(canvas));
    EXPECT_EQ(canvas.drawnView(), (ViewParams{0, -22, 60, 1}));
    for (int c : {0, 1, 4, 8})
        EXPECT_TRUE(canvas.LayerVisible(c)) << c;
}

namespace {

// One step of a burst: a redraw request, or the panel resized.
using BurstStep = std::variant<RedrawRequest, QSize>;

struct BurstCase {
    const char *name;
    std::vector<BurstStep> burst;
    // What the one tick carried out:
    bool viewTaken; // the drawn view is the requested one
    bool fitTaken;  // the fit scale follows the requested view and the panel
    bool redrawn;   // the layers were started again
    bool notified;  // drawing finished was told without a redraw
    QSize bitmaps;  // the background's size
};

} // namespace

// Requests are not queued: the first one waits for the tick and the rest are dropped,
// immediate ones too. Only a dropped resize leaves a trace: the size it left behind turns
// the waiting request into a full redraw with recalculation.
TEST(GraphCanvasThreads, BurstWithinOneTickIsCarriedOutOnce)
{
    const RedrawRequest all = RedrawRequest::All();
    const RedrawRequest notify = RedrawRequest::NotifyOnly();
    const RedrawRequest recalc{.recalc = true};
    const QSize start(400, 300), wider(500, 300), last(500, 340);
    const BurstCase cases[] = {
        {"notify, the same again, then immediate", {notify, notify, notify.Now()}, false, false, false, true, start},
        {"notify, then full with recalc", {notify, all.WithRecalc()}, false, false, false, true, start},
        {"full, then notify", {all, notify}, true, false, true, false, start},
        {"recalc, then full", {recalc, all}, true, true, false, false, start},
        {"full, then immediate full with recalc", {all, all.WithRecalc().Now()}, true, false, true, false, start},
        {"resize, then notify", {wider, notify}, true, true, true, false, wider},
        {"notify, then resize", {notify, wider}, true, true, true, false, wider},
        {"three resizes", {QSize(450, 300), QSize(480, 320), last}, true, true, true, false, last},
    };
    for (const BurstCase &k : cases) {
        SCOPED_TRACE(k.name);
        StandaloneGraphHost host;
        PassGate gate(true);
        GraphCanvas canvas(host);
        canvas.SetPassGate(&gate);
        canvas.SetPanelSize(start);
        canvas.ShowChannel(0, true);
        int notified = host.finishedCount;
        canvas.AdoptRun(syntheticRun(600, {0}, ramp));
        ASSERT_TRUE(waitFor([&] {
            return canvas.IsDrawingComplete() && host.finishedCount > notified && !canvas.NotifyTimerActive();
        }));
        ASSERT_FALSE(canvas.DrawTimerActive());
        const double fitBefore = canvas.fitXScale();
        const std::size_t passesBefore = gate.Entered().size();

        // Held at the gate, a new pass cannot complete and notify on its own.
        gate.Close();
        notified = host.finishedCount;
        const ViewParams requested{100, -22, 2, 1};
        canvas.SetRequestedView(requested);
        for (const BurstStep &step : k.burst) {
            if (const auto *request = std::get_if<RedrawRequest>(&step))
                canvas.RequestRedraw(*request);
            else
                canvas.SetPanelSize(std::get<QSize>(step));
        }
        EXPECT_TRUE(canvas.DrawTimerActive());
        EXPECT_EQ(canvas.drawnView(), kDefaultView); // nothing carried out before the tick
        ASSERT_TRUE(waitFor([&] { return !canvas.DrawTimerActive(); }));

        const QSize panel = canvas.PanelSize();
        EXPECT_EQ(canvas.drawnView() == requested, k.viewTaken);
        EXPECT_EQ(canvas.fitXScale(), k.fitTaken ? (599.0 - 100) / panel.width() : fitBefore);
        EXPECT_EQ(canvas.DrawingThread(0)->IsIdle(), !k.redrawn);
        EXPECT_EQ(host.finishedCount - notified, k.notified ? 1 : 0);
        EXPECT_EQ(canvas.LayerImage(GraphCanvas::kBackgroundLayer).size(), k.bitmaps);

        // Let the pass through: the redraw was one start of the layer, and once drawn
        // the window runs no timer.
        gate.Open();
        ASSERT_TRUE(waitFor([&] { return canvas.IsDrawingComplete() && !canvas.NotifyTimerActive(); }));
        EXPECT_EQ(gate.Entered().size(), passesBefore + (k.redrawn ? 1 : 0));
        EXPECT_FALSE(canvas.DrawTimerActive());
    }
}

// The command line's first redraw: the request waiting for the tick is carried out at once,
// and draws what the tick would have drawn. With nothing waiting, nothing happens.
TEST(GraphCanvasThreads, AWaitingRequestCanBeCarriedOutWithoutTheTick)
{
    const ViewParams requested{50, -22, 0.5, 1};
    auto drawn = [&](bool atOnce) {
        StandaloneGraphHost host;
        GraphCanvas canvas(host);
        canvas.SetPanelSize(QSize(400, 300));
        canvas.ShowChannel(0, true);
        canvas.AdoptRun(syntheticRun(600, {0}, ramp));
        EXPECT_TRUE(canvas.DrawTimerActive());
        canvas.SetRequestedView(requested);
        if (atOnce) {
            canvas.CarryOutPendingRequest();
            EXPECT_FALSE(canvas.DrawTimerActive());
            EXPECT_EQ(canvas.drawnView(), requested);
        }
        EXPECT_TRUE(waitDrawn(canvas));
        EXPECT_EQ(canvas.drawnView(), requested);
        // Nothing waits now: a second call starts no pass.
        const int finished = host.finishedCount;
        canvas.CarryOutPendingRequest();
        EXPECT_TRUE(canvas.DrawingThread(0)->IsIdle());
        EXPECT_EQ(host.finishedCount, finished);
        return canvas.LayerImage(0);
    };
    const QImage atOnce = drawn(true);
    EXPECT_NE(atOnce, NewLayerImage(400, 300, true)); // the channel was drawn
    EXPECT_EQ(atOnce, drawn(false));
}

TEST(GraphCanvasThreads, ClosingWhileDrawingJoinsTheThreadsFirst)
{
    for (int round = 0; round < 3; ++round) {
        StandaloneGraphHost host;
        PassGate gate;
        auto canvas = std::make_unique<GraphCanvas>(host);
        canvas->SetPassGate(&gate);
        canvas->SetPanelSize(QSize(1200, 700));
        for (int c = 0; c < 6; ++c)
            canvas->ShowChannel(c, true);
        canvas->AdoptRun(syntheticRun(100000, {0, 1, 2, 3, 4, 5}, ramp));
        // Every pass has begun and waits at the gate, or (from the second round) draws on.
        ASSERT_TRUE(waitEntered(gate, 6));
        if (round > 0)
            gate.Open();
        canvas.reset(); // the destructor closes: threads joined before the series go
        QCoreApplication::processEvents();
        EXPECT_EQ(host.script.status.last(), QStringLiteral("Ready."));
    }
}

TEST(GraphCanvasThreads, ReleasingTheDrawingKeepsThePictureTakenAndStartsNothingMore)
{
    StandaloneGraphHost host;
    GraphCanvas canvas(host);
    canvas.SetPanelSize(QSize(600, 400));
    for (int c : {0, 1, 3})
        canvas.ShowChannel(c, true);
    canvas.AdoptRun(syntheticRun(20000, {0, 1, 3}, ramp));
    canvas.CarryOutPendingRequest();
    ASSERT_TRUE(waitDrawn(canvas));
    const QImage picture = canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    const QImage kept = picture.copy();
    ASSERT_NE(kept, NewLayerImage(600, 400, false)); // the channels were drawn on it

    canvas.ReleaseDrawing();
    EXPECT_EQ(picture, kept);
    EXPECT_EQ(canvas.run().sampleCount(), 0u);
    for (int c : {0, 1, 3}) {
        EXPECT_EQ(canvas.DrawingThread(c), nullptr) << c;
        EXPECT_TRUE(canvas.LayerImage(c).isNull()) << c;
    }
    // Requests after it start no thread; closing still works.
    canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    canvas.ShowChannel(4, true);
    EXPECT_EQ(canvas.DrawingThread(4), nullptr);
    canvas.Close();
    EXPECT_EQ(picture, kept);
}
