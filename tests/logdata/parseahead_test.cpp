// Logs parsed ahead of their turn on a second thread: every job runs once, a job's error
// comes out at its own turn, a stopped load starts nothing more, and a whole load through
// it gives what reading the logs one after another gives.
#include "loadfixture.h"
#include "logdata/parseahead.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace runscope;
using namespace runscope::test;

TEST(ParseAhead, EveryJobRunsOnceAndIsDoneAtItsTurn)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(9)}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::atomic<int>> runs(count);
            std::vector<std::size_t> result(count, 0);
            std::vector<std::function<void()>> jobs;
            for (std::size_t k = 0; k < count; ++k)
                jobs.push_back([&, k] {
                    // Uneven lengths, so either thread may be ahead of the other.
                    std::this_thread::sleep_for(std::chrono::microseconds((k * 7 + std::size_t(round)) % 5 * 200));
                    result[k] = k + 1;
                    runs[k].fetch_add(1);
                });
            {
                ParseAhead ahead(std::move(jobs));
                for (std::size_t k = 0; k < count; ++k) {
                    ahead.finish(k);
                    EXPECT_EQ(result[k], k + 1) << count << " jobs, job " << k;
                }
            }
            for (std::size_t k = 0; k < count; ++k)
                EXPECT_EQ(runs[k].load(), 1) << count << " jobs, job " << k;
        }
    }
}

TEST(ParseAhead, AJobsErrorComesOutAtItsOwnTurn)
{
    for (int round = 0; round < 20; ++round) {
        std::atomic<int> ran{0};
        std::vector<std::function<void()>> jobs{[&] { ++ran; }, [] { throw std::runtime_error("bad log"); },
                                                [&] { ++ran; }, [&] { ++ran; }};
        ParseAhead ahead(std::move(jobs));
        EXPECT_NO_THROW(ahead.finish(0));
        EXPECT_THROW(ahead.finish(1), std::runtime_error);
        EXPECT_NO_THROW(ahead.finish(2));
        EXPECT_NO_THROW(ahead.finish(3));
        EXPECT_EQ(ran.load(), 3);
    }
}

TEST(ParseAhead, ACancelledLoadStartsNoFurtherJob)
{
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: nothing is parsed ahead";
    std::atomic<bool> started{false}, release{false};
    std::atomic<int> later{0};
    std::vector<std::function<void()>> jobs{[&] {
        started = true;
        while (!release)
            std::this_thread::yield();
    }};
    for (int k = 0; k < 5; ++k)
        jobs.push_back([&] { ++later; });
    {
        ParseAhead ahead(std::move(jobs));
        while (!started) // the second thread took the first job
            std::this_thread::yield();
        ahead.cancel();
        release = true;
    } // waits for the running job only
    EXPECT_EQ(later.load(), 0);
}

namespace {
// Pressures that vary line by line; a damaged time stamp on line badLine.
QByteArray varyingPumpLog(int lines, int badLine = -1)
{
    QByteArray text = "date time\tflow\tpressure\tsensor\tforward\r\n";
    for (int i = 0; i < lines; ++i) {
        // A damaged time stamp ends the file with the load error prompt.
        const QByteArray stamp = (i == badLine ? QByteArray("xx") : QByteArray("10")) + ":" +
                                 QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":" +
                                 QByteArray::number(i % 60).rightJustified(2, '0') + ".000";
        const QByteArray pressure = QByteArray::number(100 + i % 37);
        text += pumpLine(stamp.constData(), {"1.0", pressure.constData(), "0.9", "1.1"});
    }
    return text;
}
} // namespace

class LoadingAhead : public RunFolderTest {
protected:
    void writeRun(int badLineInB)
    {
        write("Pump A.txt", varyingPumpLog(3000));
        write("Pump B.txt", varyingPumpLog(2500, badLineInB));
        write("Pump S.txt", varyingPumpLog(2000));
        write("commandLog.txt",
              "2024-03-05 10:00:02 Starting job 'J' go\r\n2024-03-05 10:00:12 Ended job 'J' done\r\n");
        write("Autosampler.txt", "date time\tload [kg]\r\n" + pumpLine("10:00:04.000", {"5"}));
    }
    // The same logs read one after another through the loader's single steps.
    static RunData readOneByOne(const QString &folder, RecordingLoadHooks &hooks)
    {
        RunData run;
        run.runFolder = folder;
        RunLoader loader(run, hooks);
        loader.ReadLog(PumpStep{folder + "/Pump A.txt", PumpForm::FourValue, kPumpAChannels});
        loader.ReadLog(PumpStep{folder + "/Pump B.txt", PumpForm::FourValue, kPumpBChannels});
        loader.ReadLog(PumpStep{folder + "/Pump S.txt", PumpForm::SamplePump, kSamplePumpChannels});
        loader.ReadLog(CommandStep{folder + "/commandLog.txt", chActivities});
        loader.ReadLog(AutosamplerStep{folder + "/Autosampler.txt", chAutosampler});
        return run;
    }
};

TEST_F(LoadingAhead, GivesWhatReadingOneAfterAnotherGives)
{
    writeRun(-1);
    for (int round = 0; round < 5; ++round) {
        run = RunData();
        hooks = RecordingLoadHooks();
        load();
        RecordingLoadHooks stepHooks;
        const RunData expected = readOneByOne(dir.path(), stepHooks);
        for (int ch = 0; ch < kChannelCount; ++ch) {
            if (ch == chActivities)
                continue;
            EXPECT_TRUE(sameValues(values(ch), valuesOf(expected.samples(ch)))) << "channel " << ch;
            EXPECT_EQ(seconds(ch), secondsOf(expected.samples(ch))) << "channel " << ch;
        }
        ASSERT_EQ(run.activities().size(), expected.activities().size());
        EXPECT_EQ(run.activities()[0].start, expected.activities()[0].start);
        // The same texts in the same order, the sampling check's "Ready." after them.
        EXPECT_EQ(hooks.script.status.mid(0, hooks.script.status.size() - 1), stepHooks.script.status);
        EXPECT_EQ(hooks.sources, stepHooks.sources);
        EXPECT_EQ(hooks.captions, stepHooks.captions);
        EXPECT_EQ(run.timeBase, expected.timeBase);
    }
}

TEST_F(LoadingAhead, CancelAtOneLogShowsNothingOfTheLaterOnes)
{
    writeRun(1200);
    load(PromptAnswer::Cancel);
    EXPECT_EQ(hooks.script.warnings.size(), 1);
    EXPECT_EQ(hooks.script.status,
              (QStringList{"Loading Pump A.txt, please wait...", "Loading Pump B.txt, please wait...", "Ready."}));
    EXPECT_EQ(hooks.sources.count(chPumpSPressure), 0u);
    EXPECT_EQ(hooks.sources.count(chAutosampler), 0u);
    EXPECT_TRUE(hooks.traces.size() <= 1); // the sampling check of Pump A still runs
    for (int ch = 0; ch < kChannelCount; ++ch)
        EXPECT_TRUE(ch == chActivities ? run.activities().empty() : run.samples(ch).empty()) << ch;
}
