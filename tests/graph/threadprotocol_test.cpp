// The wake, cancel and shutdown protocol of the drawing threads. These also run under
// ThreadSanitizer (scripts/gates/tsan.sh).
#include "graph/canvas/drawingthread.h"
#include "graph/canvas/graphdrawingthread.h"
#include "graph/canvas/passgate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

using namespace runscope;
using namespace std::chrono_literals;

namespace {

// Records what the thread reports; lets a test wait for it.
class RecordingOwner : public DrawingThreadOwner {
public:
    // Records the token of each finished pass in order; the layer index is ignored.
    void LayerFinished(int, std::uint64_t token) override
    {
        std::lock_guard lock(m);
        finished.push_back(token);
        cv.notify_all();
    }
    // Counts the checks, so a test can tell how many followed the finished passes.
    void CheckLayersFinished() override
    {
        std::lock_guard lock(m);
        ++checks;
        cv.notify_all();
    }
    void LayerVisibilityChanged(int) override {}
    void DrawingThreadError(int, const QString &message) override
    {
        std::lock_guard lock(m);
        errors.push_back(message);
        cv.notify_all();
    }
    bool waitFinished(std::size_t count)
    {
        std::unique_lock lock(m);
        // wait_for with a predicate returns false after 30 s instead of blocking, so a lost report
        // fails the ASSERT rather than hanging the run.
        return cv.wait_for(lock, 30s, [&] { return finished.size() >= count; });
    }
    bool waitFinishedToken(std::uint64_t token)
    {
        std::unique_lock lock(m);
        // Waits until the newest report carries this token; earlier tokens may have been skipped
        // on the way.
        return cv.wait_for(lock, 30s, [&] { return !finished.empty() && finished.back() == token; });
    }
    bool waitChecks(int count)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 30s, [&] { return checks >= count; });
    }
    // The getters return copies taken under the lock, so the caller can read them while the thread
    // goes on reporting.
    std::vector<std::uint64_t> finishedTokens()
    {
        std::lock_guard lock(m);
        return finished;
    }
    int checkCount()
    {
        std::lock_guard lock(m);
        return checks;
    }
    std::vector<QString> errorTexts()
    {
        std::lock_guard lock(m);
        return errors;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::uint64_t> finished;
    std::vector<QString> errors;
    int checks = 0;
};

// A thread whose pass waits at a gate the test opens, or until it is cancelled.
class GatedThread : public TDrawingThread {
public:
    // The constructor starts the thread and the destructor shuts it down, so each test's thread
    // ends within the test's scope.
    GatedThread(Layer &layer, DrawingThreadOwner &owner) : TDrawingThread(layer, 0, owner) { Start(); }
    ~GatedThread() override { Shutdown(); }

    void open()
    {
        std::lock_guard lock(m);
        gateOpen = true;
        cv.notify_all();
    }
    void close()
    {
        std::lock_guard lock(m);
        gateOpen = false;
    }
    bool waitEntered(std::size_t count)
    {
        std::unique_lock lock(m);
        return cv.wait_for(lock, 30s, [&] { return entered.size() >= count; });
    }
    std::vector<std::uint64_t> passes()
    {
        std::lock_guard lock(m);
        return entered;
    }
    std::atomic<bool> throwNext{false};

protected:
    // The notify wakes the wait in RunPass so it re-reads the cancel flag, which is not tied to
    // this condition variable.
    void PassCancelled() override
    {
        std::lock_guard lock(m);
        cv.notify_all();
    }
    PassOutcome RunPass(QImage &, const DrawingParameters &p, const std::atomic<bool> &cancel) override
    {
        // Records the token and wakes waitEntered, then blocks until the test opens the gate or
        // the pass is cancelled.
        std::unique_lock lock(m);
        entered.push_back(p.token);
        cv.notify_all();
        cv.wait(lock, [&] { return gateOpen || cancel.load(); });
        // The gate is checked rather than the flag, so a pass cancelled after the gate opened
        // still returns Completed.
        if (!gateOpen)
            return PassOutcome::Cancelled;
        // exchange clears the flag, so only one pass throws.
        if (throwNext.exchange(false))
            throw std::runtime_error("pass failed");
        return PassOutcome::Completed;
    }

private:
    std::mutex m;
    std::condition_variable cv;
    bool gateOpen = false;
    std::vector<std::uint64_t> entered;
};

// Only width, height and token are set; the other fields keep the defaults of DrawingParameters.
DrawingParameters params(std::uint64_t token, int width = 20)
{
    DrawingParameters p;
    p.width = width;
    p.height = 10;
    p.token = token;
    return p;
}

} // namespace

TEST(DrawingThreadProtocol, WakeRunsOnePassAndReportsCompletion)
{
    Layer layer;
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.open();
    // Width 33 with the helper's height 10 must give a 33 x 10 layer image.
    thread.SetParametersAndWake(params(1, 33));
    ASSERT_TRUE(owner.waitFinished(1));
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{1});
    EXPECT_TRUE(layer.visible());
    {
        std::lock_guard lock(layer.mutex);
        EXPECT_EQ(layer.image.size(), QSize(33, 10)); // the layer follows the parameters
    }
    // CheckLayersFinished follows LayerFinished, once per pass: counted once the thread
    // has ended, when nothing more can come.
    ASSERT_TRUE(owner.waitChecks(1));
    // Shutdown ends the thread, after which the check count can no longer change.
    thread.Shutdown();
    EXPECT_EQ(owner.checkCount(), 1);
}

TEST(DrawingThreadProtocol, RequestsDuringAPassAreNotLostAndCollapseToTheNewest)
{
    Layer layer;
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.SetParametersAndWake(params(1));
    ASSERT_TRUE(thread.waitEntered(1));
    // Tokens 2 and 3 arrive while pass 1 waits at the gate; only the newest, 3, runs next.
    thread.SetParametersAndWake(params(2));
    thread.SetParametersAndWake(params(3));
    thread.open();
    ASSERT_TRUE(owner.waitFinished(2));
    EXPECT_EQ(thread.passes(), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(owner.finishedTokens(), (std::vector<std::uint64_t>{1, 3}));
}

TEST(DrawingThreadProtocol, CancelStopsTheRunningPassWhichReportsNothing)
{
    Layer layer;
    layer.setVisible(true);
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.SetParametersAndWake(params(1));
    ASSERT_TRUE(thread.waitEntered(1));
    // Pass 1 is waiting at the closed gate. Cancelling ends it with Cancelled, hides the layer and
    // reports nothing.
    thread.CancelPass();
    ASSERT_TRUE(thread.WaitUntilIdle(30s));
    EXPECT_FALSE(layer.visible());
    EXPECT_TRUE(owner.finishedTokens().empty());
    // The next wake draws anew.
    thread.open();
    thread.SetParametersAndWake(params(2));
    ASSERT_TRUE(owner.waitFinished(1));
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{2});
}

TEST(DrawingThreadProtocol, CancelDropsARequestNotYetTakenUp)
{
    Layer layer;
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.SetParametersAndWake(params(1));
    ASSERT_TRUE(thread.waitEntered(1));
    thread.SetParametersAndWake(params(2)); // waits behind pass 1
    // Request 2 is still pending behind pass 1. The cancel drops it along with the running pass,
    // so opening the gate lets nothing more run.
    thread.CancelPass();                    // the channel was hidden
    thread.open();
    // Idle means nothing pending: no later pass can come.
    ASSERT_TRUE(thread.WaitUntilIdle(30s));
    EXPECT_EQ(thread.passes(), std::vector<std::uint64_t>{1});
    EXPECT_TRUE(owner.finishedTokens().empty());
    EXPECT_FALSE(layer.visible());
}

TEST(DrawingThreadProtocol, CancelOfAWaitingThreadHidesTheLayer)
{
    Layer layer;
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.open();
    thread.SetParametersAndWake(params(1));
    ASSERT_TRUE(owner.waitFinished(1));
    ASSERT_TRUE(thread.WaitUntilIdle(30s));
    ASSERT_TRUE(layer.visible());
    // The thread is idle here; cancelling still hides the layer at once, without a pass.
    thread.CancelPass();
    EXPECT_FALSE(layer.visible());
}

TEST(DrawingThreadProtocol, ShutdownDuringAPassJoinsWithoutDeadlock)
{
    Layer layer;
    RecordingOwner owner;
    auto thread = std::make_unique<GatedThread>(layer, owner);
    thread->SetParametersAndWake(params(1));
    ASSERT_TRUE(thread->waitEntered(1));
    // Shutdown runs on another thread, so the test can limit the wait to 5 s while pass 1 sits at
    // the closed gate.
    auto done = std::async(std::launch::async, [&] { thread->Shutdown(); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(owner.finishedTokens().empty());
    // The destructor then calls Shutdown a second time, on the stopped thread.
    thread.reset();
}

TEST(DrawingThreadProtocol, ErrorOfAPassIsReportedAtTheNextWake)
{
    Layer layer;
    RecordingOwner owner;
    GatedThread thread(layer, owner);
    thread.throwNext = true;
    thread.open();
    thread.SetParametersAndWake(params(1));
    ASSERT_TRUE(thread.waitEntered(1));
    ASSERT_TRUE(thread.WaitUntilIdle(30s));
    EXPECT_TRUE(owner.errorTexts().empty()); // the thread waits first
    EXPECT_TRUE(owner.finishedTokens().empty());
    // This wake brings the stored error and then pass 2, which completes.
    thread.SetParametersAndWake(params(2));
    ASSERT_TRUE(owner.waitFinished(1));
    ASSERT_EQ(owner.errorTexts().size(), 1u);
    EXPECT_EQ(owner.errorTexts()[0], QStringLiteral("pass failed"));
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{2});
}

TEST(DrawingThreadProtocol, PassGateHoldsAPassUntilOpenedAndShutdownReleasesIt)
{
    Layer layer;
    RecordingOwner owner;
    SampleList series{SampleData{50, 0, 0}, SampleData{60, 30, 0}};
    PassGate gate;
    // A real graph thread with 4 as its second argument, which reappears in the gate's entries.
    // The gate holds its pass, so the test can see the state in between.
    auto thread = std::make_unique<TGraphDrawingThread>(layer, 4, owner, series);
    thread->SetPassGate(&gate);
    DrawingParameters p = params(1, 50);
    p.height = 100;
    // Height 100 at scale 1 keeps the values 50 and 60 inside the band, so the pass draws.
    p.view = ViewParams{0, 0, 1, 1};
    thread->SetParametersAndWake(p);
    ASSERT_TRUE(gate.WaitEntered(1));
    EXPECT_FALSE(thread->IsIdle()); // held: drawing, nothing reported
    EXPECT_TRUE(owner.finishedTokens().empty());
    gate.Open();
    ASSERT_TRUE(owner.waitFinished(1));
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{1});

    // With the gate closed again, pass 2 is held at it; Shutdown must release it without reporting
    // token 2.
    gate.Close();
    p.token = 2;
    thread->SetParametersAndWake(p);
    ASSERT_TRUE(gate.WaitEntered(2));
    auto done = std::async(std::launch::async, [&] { thread->Shutdown(); });
    ASSERT_EQ(done.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{1});
    // The gate recorded both entries as pairs of 4 and the token.
    EXPECT_EQ(gate.Entered(), (std::vector<PassGate::Entry>{{4, 1}, {4, 2}}));
    thread.reset();
}

TEST(GraphDrawingThread, QuickRejectReportsCompletionWithTheLayerHidden)
{
    Layer layer;
    RecordingOwner owner;
    // Values 900 and 950 lie far above a 100-row band at scale 1, so the pass is rejected at once.
    SampleList series{SampleData{900, 0, 0}, SampleData{950, 1, 0}};
    TGraphDrawingThread thread(layer, 0, owner, series);
    DrawingParameters p = params(7, 50);
    p.height = 100;
    p.view = ViewParams{0, 0, 1, 1};
    thread.SetParametersAndWake(p);
    ASSERT_TRUE(owner.waitFinished(1));
    EXPECT_EQ(owner.finishedTokens(), std::vector<std::uint64_t>{7});
    EXPECT_FALSE(layer.visible());
}

TEST(GraphDrawingThread, DrawsManyPassesWhileRequestsKeepComing)
{
    Layer layer;
    RecordingOwner owner;
    SampleList series;
    for (int t = 0; t < 20000; ++t)
        series.push_back(SampleData{50.0 + (t % 40), t, 0});
    TGraphDrawingThread thread(layer, 0, owner, series);
    // Fifty requests with growing width and a moving view, where every tenth is preceded by a
    // cancel. Requests in between may be collapsed, but the last one must run.
    for (std::uint64_t token = 1; token <= 50; ++token) {
        DrawingParameters p = params(token, 200 + int(token));
        p.height = 120;
        p.view = ViewParams{double(token), 0, 1.0 + token * 0.1, 1};
        if (token % 10 == 0)
            thread.CancelPass(); // as a full redraw does before handing new parameters
        thread.SetParametersAndWake(p);
    }
    ASSERT_TRUE(owner.waitFinishedToken(50)); // the newest request always runs
    std::lock_guard lock(layer.mutex);
    // 200 + 50, the width of the last request.
    EXPECT_EQ(layer.image.width(), 250);
}

TEST(GraphDrawingThread, LabelsAreUniquePerPointAndOnlyTheLastIsRemoved)
{
    Layer layer;
    RecordingOwner owner;
    SampleList series{SampleData{1, 0, 0}};
    TGraphDrawingThread thread(layer, 0, owner, series);
    // a and same differ only in their text, and AddLabel refuses the second one.
    data_point_label a{12.5, 10, QStringLiteral("a"), false};
    data_point_label same{12.5, 10, QStringLiteral("b"), false};
    data_point_label b{12.5, 11, QStringLiteral("c"), true};
    EXPECT_TRUE(thread.AddLabel(&a));
    EXPECT_FALSE(thread.AddLabel(&same));
    EXPECT_TRUE(thread.AddLabel(&b));
    // FindLabel returns the stored pointer of the matching label, not the argument.
    EXPECT_EQ(thread.FindLabel(same), &a);
    // Only the most recently added label can be removed: a fails while b is last, and succeeds
    // once b is gone.
    EXPECT_FALSE(thread.RemoveLastLabel(&a));
    EXPECT_TRUE(thread.RemoveLastLabel(&b));
    EXPECT_TRUE(thread.RemoveLastLabel(&a));
    EXPECT_EQ(thread.FindLabel(a), nullptr);
    // b's second field, 11, is shown as 00:11, followed by the first field, 12.5.
    EXPECT_EQ(thread.LabelText(b), QStringLiteral("(00:11,12.5)"));
}
