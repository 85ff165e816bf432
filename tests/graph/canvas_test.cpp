// The window's redraw machinery, completion, scale commands, overlap box and closing,
// on the window core with real drawing threads.
#include "graphtestutil.h"

#include "graph/canvas/passgate.h"
#include "graph/render/decorations.h"
#include "graph/render/layer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

using namespace runscope;
using namespace runscope::test;

namespace {

// These are packed colours: the first test expects the channel coloured kRed to show as
// QColor(255, 0, 0) and kBlue as QColor(0, 0, 255).
constexpr std::uint32_t kRed = 0x0000FF;
constexpr std::uint32_t kBlue = 0xFF0000;

// Channel c is offset by 10 c around a sine with a period of about 188 samples; for example
// channel 1 at t = 0 gives 60. Values stay within 20 of 50 + 10 c.
double wave(int c, int t)
{
    return 50 + 10 * c + 20 * std::sin(t / 30.0);
}

// The host is declared before the canvas that is given it, so it is built first and destroyed
// last.
struct Window {
    StandaloneGraphHost host;
    GraphCanvas canvas{host};
    // Every test gets a 400 x 300 panel unless it passes another size.
    explicit Window(QSize size = QSize(400, 300)) { canvas.SetPanelSize(size); }
};

} // namespace

TEST(GraphCanvas, ShownChannelsAreDrawnAndCompletionIsNotified)
{
    Window w;
    int finished = 0;
    // Counts the canvas signal separately from the host's finishedCount, which is checked at the
    // end.
    QObject::connect(&w.canvas, &GraphCanvas::DrawingFinished, [&] { ++finished; });
    w.canvas.SetShowDecorations(true);
    w.canvas.ShowChannel(0, true);
    w.canvas.SetChannelColor(0, kRed);
    w.canvas.ShowChannel(1, true);
    w.canvas.SetChannelColor(1, kBlue);
    w.canvas.AdoptRun(syntheticRun(600, {0, 1}, wave));
    ASSERT_TRUE(waitDrawn(w.canvas));
    ASSERT_TRUE(waitFor([&] { return finished >= 1; }));
    EXPECT_TRUE(w.canvas.LayerVisible(0));
    EXPECT_TRUE(w.canvas.LayerVisible(1));
    // Channel 2 was never shown, so its layer stays hidden.
    EXPECT_FALSE(w.canvas.LayerVisible(2));
    EXPECT_EQ(w.canvas.LayerImage(0).size(), QSize(400, 300));
    const QImage picture = w.canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    // Over 300 pixels of each channel colour are expected in the flattened print picture.
    EXPECT_GT(countColor(picture, QColor(255, 0, 0)), 300);
    EXPECT_GT(countColor(picture, QColor(0, 0, 255)), 300);
    EXPECT_GT(countColor(picture, QColor(0xC0, 0xC0, 0xC0)), 100); // grid
    EXPECT_GT(countColor(picture, QColor(0, 0, 0)), 50);           // title and labels
    EXPECT_GE(w.host.finishedCount, 1);
}

TEST(GraphCanvas, RunWithoutSamplesShowsTitleGridAndLabelsOnly)
{
    Window w;
    w.canvas.SetShowDecorations(true);
    w.canvas.ShowChannel(0, true);
    w.canvas.SetChannelColor(0, kRed);
    // A run with no samples and no channels: layer 0 is shown but has nothing to draw, and the
    // drawn view stays at the default.
    w.canvas.AdoptRun(syntheticRun(0, {}, wave));
    ASSERT_TRUE(waitDrawn(w.canvas));
    EXPECT_FALSE(w.canvas.LayerVisible(0));
    EXPECT_EQ(w.canvas.drawnView(), kDefaultView);
    const QImage picture = w.canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    EXPECT_EQ(countColor(picture, QColor(255, 0, 0)), 0);
    EXPECT_GT(countColor(picture, QColor(0xC0, 0xC0, 0xC0)), 100);
    // The text is checked on the control layer itself, not only in the flattened picture.
    EXPECT_GT(countColor(w.canvas.LayerImage(GraphCanvas::kControlLayer), QColor(0, 0, 0)), 50);
}

TEST(GraphCanvas, NothingIsDrawnBeforeTheRunIsReady)
{
    Window w;
    w.canvas.SetShowDecorations(true);
    w.canvas.ShowChannel(0, true);
    // Without a run even an immediate full request with recalculation starts nothing: no thread
    // exists for channel 0, and drawing is not complete.
    w.canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    EXPECT_TRUE(w.canvas.notReady());
    EXPECT_EQ(w.canvas.DrawingThread(0), nullptr);
    EXPECT_FALSE(w.canvas.IsDrawingComplete());
}

TEST(GraphCanvas, HidingAChannelWhileItDrawsHidesItsLayer)
{
    PassGate gate; // outlives the window's threads
    Window w(QSize(1600, 900));
    w.canvas.SetPassGate(&gate);
    w.canvas.ShowChannel(0, true);
    w.canvas.SetChannelColor(0, kRed);
    // 400000 samples on a 1600 x 900 panel give the pass enough work; the gate holds it in any
    // case.
    w.canvas.AdoptRun(syntheticRun(400000, {0}, [](int, int t) { return 50.0 + (t % 300); }));
    ASSERT_TRUE(waitEntered(gate, 1)); // the pass is running
    w.canvas.ShowChannel(0, false);
    // The thread is expected to go idle while the gate is still closed, so hiding has to end the
    // held pass.
    ASSERT_TRUE(w.canvas.DrawingThread(0)->WaitUntilIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(w.canvas.LayerVisible(0));
    // Shown again: a new pass with the current view.
    gate.Open();
    w.canvas.ShowChannel(0, true);
    ASSERT_TRUE(waitDrawn(w.canvas));
    EXPECT_TRUE(w.canvas.LayerVisible(0));
}

TEST(GraphCanvas, RequestsArrivingWhileOneWaitsAreDropped)
{
    Window w;
    w.canvas.AdoptRun(syntheticRun(10, {}, wave)); // a deferred full redraw now waits
    ASSERT_TRUE(waitDrawn(w.canvas));
    w.canvas.RequestRedraw(RedrawRequest::NotifyOnly());       // deferred
    w.canvas.RequestRedraw(RedrawRequest::NotifyOnly());       // dropped
    w.canvas.RequestRedraw(RedrawRequest::NotifyOnly().Now()); // dropped too, although immediate
    const int before = w.host.finishedCount;
    ASSERT_TRUE(waitDrawn(w.canvas));
    // Three requests yield exactly one notification.
    EXPECT_EQ(w.host.finishedCount, before + 1);
}

TEST(GraphCanvas, ScaleCommandsSetTheViewUnlessLabelModeIsOn)
{
    // The y range -22..389 spans 411 units, the panel's height, and 3601 samples at times 0..3600
    // give a fit scale of 3600 / 600 = 6 seconds per column.
    Window w(QSize(600, 411));
    RunData run = syntheticRun(3601, {0}, wave);
    run.yRangeLow = -22;
    run.yRangeHigh = 389;
    w.canvas.AdoptRun(std::move(run));
    ASSERT_TRUE(waitDrawn(w.canvas));
    w.canvas.ScaleToFitWindow();
    EXPECT_EQ(w.canvas.requestedView(), (ViewParams{0, -22, 6, 1}));
    EXPECT_EQ(w.canvas.drawnView(), w.canvas.requestedView()); // immediate redraw
    w.canvas.ScaleToMaxY();
    // ScaleToMaxY keeps the fit's x and sets this y scale; label mode then stops ScaleOneToOne
    // from changing it.
    EXPECT_DOUBLE_EQ(w.canvas.requestedView().yScale, 29022.0 / 411);
    w.host.labelModeOn = true;
    w.canvas.ScaleOneToOne();
    EXPECT_DOUBLE_EQ(w.canvas.requestedView().yScale, 29022.0 / 411);
    w.host.labelModeOn = false;
    w.canvas.ScaleOneToOne();
    EXPECT_EQ(w.canvas.requestedView(), kDefaultView);
    // The fit scale stays at 6 after 1:1, and at one second per column the view covers 0..600 s
    // and -22..389.
    EXPECT_DOUBLE_EQ(w.canvas.fitXScale(), 3600.0 / 600);
    const DataRect r = w.canvas.ViewRect();
    EXPECT_EQ(r, (DataRect{0, 600, -22, 389}));
}

TEST(GraphCanvas, BurstOfResizesEndsWithBitmapsOfTheLastSize)
{
    Window w;
    w.canvas.ShowChannel(0, true);
    w.canvas.AdoptRun(syntheticRun(600, {0}, wave));
    // The last resize, i = 19, gives 300 + 133 = 433 by 200 + 57 = 257, which every layer must end
    // up with.
    for (int i = 0; i < 20; ++i)
        w.canvas.SetPanelSize(QSize(300 + i * 7, 200 + i * 3));
    ASSERT_TRUE(waitDrawn(w.canvas));
    // One more tick may be needed for the stale size to be noticed.
    ASSERT_TRUE(WaitUntilRequestCarriedOut(w.canvas, 10000));
    ASSERT_TRUE(waitDrawn(w.canvas));
    EXPECT_EQ(w.canvas.LayerImage(GraphCanvas::kBackgroundLayer).size(), QSize(433, 257));
    EXPECT_EQ(w.canvas.LayerImage(GraphCanvas::kControlLayer).size(), QSize(433, 257));
    EXPECT_EQ(w.canvas.LayerImage(0).size(), QSize(433, 257));
}

TEST(GraphCanvas, SecondWindowZoomedInShowsAGreyBoxInTheFirst)
{
    Window overview(QSize(600, 400));
    Window detail(QSize(600, 400));
    // Each host points to the other window's canvas, so each window can see the other's view.
    overview.host.other = &detail.canvas;
    detail.host.other = &overview.canvas;
    overview.canvas.AdoptRun(syntheticRun(3600, {0}, wave));
    detail.canvas.AdoptRun(syntheticRun(3600, {0}, wave));
    ASSERT_TRUE(waitDrawn(overview.canvas));
    ASSERT_TRUE(waitDrawn(detail.canvas));
    overview.canvas.ScaleToFitWindow();                          // 0 .. 3600 s
    detail.canvas.SetRequestedView(ViewParams{1200, -22, 1, 1}); // 1200 .. 1800 s
    detail.canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    EXPECT_TRUE(overview.canvas.overlapShown());
    const QColor grey(0xC0, 0xC0, 0xC0);
    const QImage bg = overview.canvas.LayerImage(GraphCanvas::kBackgroundLayer);
    // Columns 1200/6 = 200 .. 300 are filled solid grey in the middle rows.
    EXPECT_EQ(bg.pixelColor(250, 200), grey);
    // At 6 s per column, 1200..1800 s fall on columns 200..300. Column 201 lies just inside; 195
    // and 305 lie outside with a margin of five columns.
    EXPECT_EQ(bg.pixelColor(201, 200), grey);
    EXPECT_NE(bg.pixelColor(195, 200), grey);
    EXPECT_NE(bg.pixelColor(305, 200), grey);
    // Zoomed back out to the same range: the box goes.
    detail.canvas.ScaleToFitWindow();
    EXPECT_FALSE(overview.canvas.overlapShown());
    EXPECT_NE(overview.canvas.LayerImage(GraphCanvas::kBackgroundLayer).pixelColor(250, 200), grey);
}

TEST(GraphCanvas, ClosingWhileThreadsDrawALongRunDoesNotCrash)
{
    // Round 0 closes with every pass held at the gate; round 1 closes while they draw.
    for (int round = 0; round < 2; ++round) {
        auto host = std::make_unique<StandaloneGraphHost>();
        PassGate gate;
        auto canvas = std::make_unique<GraphCanvas>(*host);
        canvas->SetPassGate(&gate);
        canvas->SetPanelSize(QSize(1200, 700));
        // Every channel except the activity band is shown; the run has 15 series, hence 15 passes
        // below.
        for (int c = 0; c < kChannelCount; ++c)
            canvas->ShowChannel(c, c != chActivities);
        canvas->AdoptRun(syntheticRun(150000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15},
                                      [](int c, int t) { return 20.0 * c + (t * 7 % 97); }));
        // All fifteen passes have begun: held at the gate, or in the second round let
        // through to draw while the window closes.
        ASSERT_TRUE(waitEntered(gate, 15));
        if (round == 1)
            gate.Open();
        // Close is checked synchronously: right after it there is no thread for channel 0, and the
        // status reads "Ready.".
        canvas->Close();
        EXPECT_TRUE(canvas->closing());
        EXPECT_EQ(canvas->DrawingThread(0), nullptr);
        EXPECT_EQ(host->script.status.last(), QStringLiteral("Ready."));
        // The canvas is destroyed before the host and gate, which were created before it.
        canvas.reset();
        QCoreApplication::processEvents(); // queued reports of the closed window are dropped
    }
}

TEST(GraphCanvas, LoadRunReadsTheFolderThroughTheHost)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("pressureALog.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sixty tab-separated lines with CRLF endings, zero-padded seconds and values 100..159; s = 5
    // writes "10:00:05.000\t105".
    for (int s = 0; s < 60; ++s)
        f.write("10:00:" + QByteArray::number(s).rightJustified(2, '0') + ".000\t" + QByteArray::number(100 + s) +
                "\r\n");
    f.close();
    Window w;
    w.canvas.ShowChannel(0, true);
    w.canvas.SetChannelColor(0, kRed);
    // The checks that follow run straight after LoadRun, so the run must be loaded and ready when
    // it returns.
    w.canvas.LoadRun(dir.path());
    EXPECT_TRUE(w.canvas.dataLoaded());
    EXPECT_FALSE(w.canvas.notReady());
    EXPECT_EQ(w.canvas.run().samples(0).size(), 60u);
    EXPECT_EQ(w.host.script.status.last(), QStringLiteral("Ready."));
    EXPECT_EQ(w.host.sources[0], dir.filePath(QStringLiteral("pressureALog.txt")));
    ASSERT_TRUE(waitDrawn(w.canvas));
    EXPECT_TRUE(w.canvas.LayerVisible(0));
}

namespace {

// Time labels stay inside the panel and never run into each other; the grid is not changed.
TEST(TimeLabels, StayInsideThePanelAndApart)
{
    struct Case {
        const char *what;
        double secondsShown;
        int width;
    };
    const Case cases[] = {
        {"one day at the fit view", 24 * 3600.0, 800},
        {"two days at the fit view", 48 * 3600.0, 800},
        {"a week in a narrow window", 168 * 3600.0, 500},
        {"two minutes at 1:1", 120.0, 800},
    };
    for (const Case &c : cases) {
        QImage target = NewLayerImage(c.width, 300, true);
        ViewParams view;
        // Seconds per column; one day across 800 columns is 108 s per column.
        view.xScale = c.secondsShown / c.width;
        view.yScale = 1.0;
        std::vector<QRect> boxes;
        DrawAxisLabels(target, view, 300, true, &boxes);
        std::vector<QRect> timeLabels;
        for (const QRect &b : boxes)
            if (b.top() == 300 - 20 - 2) // the row of the time labels
                timeLabels.push_back(b.adjusted(2, 2, -2, -2));
        ASSERT_GE(timeLabels.size(), 2u) << c.what;
        for (std::size_t i = 0; i < timeLabels.size(); ++i) {
            EXPECT_GE(timeLabels[i].left(), 0) << c.what;
            EXPECT_LE(timeLabels[i].right(), c.width - 1) << c.what;
            if (i > 0) {
                // Strictly right of the previous label: the labels come left to right and do not
                // overlap.
                EXPECT_GT(timeLabels[i].left(), timeLabels[i - 1].right()) << c.what << " label " << i;
            }
        }
    }
}

} // namespace
