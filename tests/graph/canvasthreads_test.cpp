// The window core with its real drawing threads, without text (so it also runs without a
// GUI application and under ThreadSanitizer): completion, redraw storms and closing.
#include "graphtestutil.h"

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {
double ramp(int c, int t) { return 10.0 * c + (t * 13 % 211); }
}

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
        canvas.RequestRedraw(true, true, false, true);
        if (i % 7 == 0)
            canvas.ShowChannel(3, i % 14 == 0);
        QCoreApplication::processEvents();
    }
    canvas.SetRequestedView(ViewParams{0, -22, 60, 1});
    ASSERT_TRUE(waitFor([&] { return canvas.IsDrawingComplete(); }));
    canvas.RequestRedraw(true, true, false, true);
    ASSERT_TRUE(waitDrawn(canvas));
    EXPECT_EQ(canvas.drawnView(), (ViewParams{0, -22, 60, 1}));
    for (int c : {0, 1, 4, 8})
        EXPECT_TRUE(canvas.LayerVisible(c)) << c;
}

TEST(GraphCanvasThreads, ClosingWhileDrawingJoinsTheThreadsFirst)
{
    for (int round = 0; round < 3; ++round) {
        StandaloneGraphHost host;
        auto canvas = std::make_unique<GraphCanvas>(host);
        canvas->SetPanelSize(QSize(1200, 700));
        for (int c = 0; c < 6; ++c)
            canvas->ShowChannel(c, true);
        canvas->AdoptRun(syntheticRun(100000, {0, 1, 2, 3, 4, 5}, ramp));
        ASSERT_TRUE(waitFor([&] { return canvas->DrawingThread(0) != nullptr; }));
        canvas.reset(); // the destructor closes: threads joined before the series go
        QCoreApplication::processEvents();
        EXPECT_EQ(host.script.status.last(), QStringLiteral("Ready."));
    }
}
