// A run loaded in the background: the same run, the same calls to the hooks in the same
// order and the same prompts as loading on the calling thread; the calling thread's events
// run meanwhile; two loads at once keep apart; a stopped load ends inside a large log and
// leaves no thread; bad input (a growing log, a vanishing file, a named pipe, the run folder
// removed) ends in a clear answer.
#include "loadfixture.h"
#include "logdata/backgroundload.h"
#include "logdata/parsewatch.h"

#include "eventwait.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

#include <condition_variable>
#include <mutex>

using namespace runscope;
using namespace runscope::test;

namespace {

// The threads of this process.
int threadCount()
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The disk, with a call made before a file is opened (on the loader's thread).
class TrappedFiles : public RunFiles {
public:
    QString findIgnoringCase(const QString &folder, const QString &name) const override
    {
        return diskRunFiles().findIgnoringCase(folder, name);
    }
    QStringList matching(const QString &folder, const QString &pattern) const override
    {
        return diskRunFiles().matching(folder, pattern);
    }
    std::optional<LogFile> open(const QString &path) const override
    {
        if (beforeOpen)
            beforeOpen(path);
        std::optional<LogFile> file = diskRunFiles().open(path);
        if (afterOpen)
            afterOpen(path);
        return file;
    }
    std::function<void(const QString &)> beforeOpen, afterOpen;
};

struct Finished {
    bool done = false;
    std::shared_ptr<RunData> run;
    QString error;
};

// Starts a background load whose end lands in `finished`.
std::unique_ptr<BackgroundRunLoad> startLoad(LoadHooks &hooks, const QString &folder, Finished &finished,
                                             const RunFiles &files = diskRunFiles())
{
    return std::make_unique<BackgroundRunLoad>(
        hooks, folder,
        [&finished](const BackgroundRunLoad::Outcome &end) {
            finished.done = true;
            finished.run = end.run;
            if (end.error) {
                try {
                    std::rethrow_exception(end.error);
                } catch (const std::exception &e) {
                    finished.error = QString::fromStdString(e.what());
                }
            }
        },
        files);
}

// Everything a load showed and left, for comparing two loads.
void expectSameLoad(const RecordingLoadHooks &a, const RunData &runA, const RecordingLoadHooks &b, const RunData &runB,
                    const char *name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(a.script.status, b.script.status);
    EXPECT_EQ(a.script.asked, b.script.asked); // prompts and messages, in order
    EXPECT_EQ(a.sources, b.sources);
    EXPECT_EQ(a.captions, b.captions);
    EXPECT_EQ(a.hint, b.hint);
    EXPECT_EQ(a.textColor, b.textColor);
    EXPECT_EQ(a.ready, b.ready);
    EXPECT_EQ(a.traces, b.traces);
    EXPECT_EQ(runA.dataLoaded, runB.dataLoaded);
    EXPECT_EQ(runA.continueLoading, runB.continueLoading);
    EXPECT_EQ(runA.totalSeconds, runB.totalSeconds);
    EXPECT_EQ(runA.yRangeHigh, runB.yRangeHigh);
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (ch == chActivities) {
            EXPECT_EQ(runA.activities().size(), runB.activities().size());
            continue;
        }
        EXPECT_TRUE(sameValues(valuesOf(runA.samples(ch)), valuesOf(runB.samples(ch)))) << "channel " << ch;
        EXPECT_EQ(secondsOf(runA.samples(ch)), secondsOf(runB.samples(ch))) << "channel " << ch;
    }
}

// A pump log of one line a second from midnight, `lines` of them (at most a day's).
QByteArray longPumpLog(int lines)
{
    QByteArray text = "date time\tflow\tpressure\tsensor\tforward\r\n";
    for (int i = 0; i < lines; ++i) {
        const QByteArray stamp = QByteArray::number(i / 3600).rightJustified(2, '0') + ":" +
                                 QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":" +
                                 QByteArray::number(i % 60).rightJustified(2, '0') + ".000";
        text += pumpLine(stamp, {"1.0", "200", "0.9", "1.1"});
    }
    return text;
}

QByteArray damagedStampLog()
{
    return "date time\tflow\tpressure\r\n" + pumpLine("10:00:00.000", {"1", "1"}) +
           pumpLine("xx:00:01.000", {"1", "1"});
}

} // namespace

class BackgroundLoading : public RunFolderTest {};

// The load error prompt's cases: its order, OK going on, Cancel ending the load, messages.
TEST_F(BackgroundLoading, GivesWhatLoadingOnTheCallingThreadGives)
{
    const struct {
        const char *name;
        std::vector<std::pair<const char *, QByteArray>> files;
        std::deque<bool> answers; // to the prompts in order: true OK
    } cases[] = {
        {"a whole run, no prompt",
         {{"Pump A.txt", pumpLog(300)},
          {"Pump B.txt", pumpLog(200, "400")},
          {"commandLog.txt", "2024-03-05 10:00:02 Starting job 'J' go\r\n2024-03-05 10:00:12 Ended job 'J' done\r\n"},
          {"Autosampler.txt", "date time\tload [kg]\r\n" + pumpLine("10:00:04.000", {"5"})}},
         {}},
        {"a bad value answered with OK",
         {{"Pump A.txt", pumpLog(200, "200", 99)},
          {"Pump A2.txt", pumpLine("10:00:00.000", {"1", "n/a"}) + pumpLine("10:00:01.000", {"1", "2"})},
          {"Pump B.txt", pumpLog(30)}},
         {true}},
        {"Cancel at the first log", {{"Pump A.txt", damagedStampLog()}, {"Pump B.txt", pumpLog(30)}}, {false}},
        {"OK at the first prompt, Cancel at the second",
         {{"Pump A.txt", damagedStampLog()}, {"Pump B.txt", damagedStampLog()}, {"Pump S.txt", pumpLog(30)}},
         {true, false}},
        {"the older file set is refused", {{"pressure_a.txt", seriesLog({1, 2})}}, {}},
        {"the new file set", {{"pressureALog.txt", seriesLog({1, 2})}, {"flowADesiredLog.txt", seriesLog({3})}}, {}},
        {"nothing to load", {}, {}},
    };
    for (const auto &c : cases) {
        QTemporaryDir folder;
        for (const auto &[name, bytes] : c.files)
            writeFile(folder.path(), QString::fromLatin1(name), bytes);

        RunData here;
        RecordingLoadHooks hereHooks;
        hereHooks.script.okCancelAnswers = c.answers;
        RunLoader(here, hereHooks).LoadRun(folder.path());

        RecordingLoadHooks hooks;
        hooks.script.okCancelAnswers = c.answers;
        Finished finished;
        const auto load = startLoad(hooks, folder.path(), finished);
        ASSERT_TRUE(waitFor([&] { return finished.done; })) << c.name;
        ASSERT_TRUE(finished.run) << c.name << ": " << finished.error.toStdString();
        expectSameLoad(hereHooks, here, hooks, *finished.run, c.name);
        // The window shows the load's progress instead of the busy cursor.
        EXPECT_EQ(hooks.script.busyCount, 0) << c.name;
    }
}

// The calling thread is never held: a log whose reading waits until this thread's timer
// has fired ten times still loads (were the load on this thread, the timer could not fire).
TEST_F(BackgroundLoading, TheCallingThreadRunsItsEventsWhileTheRunLoads)
{
    write("Pump A.txt", pumpLog(50));
    std::mutex mutex;
    std::condition_variable released;
    bool open = false;
    TrappedFiles files;
    files.beforeOpen = [&](const QString &) {
        std::unique_lock lock(mutex);
        released.wait(lock, [&] { return open; });
    };
    int ticks = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 10) {
            std::lock_guard lock(mutex);
            open = true;
            released.notify_all();
        }
    });
    timer.start();
    Finished finished;
    const auto load = startLoad(hooks, dir.path(), finished, files);
    ASSERT_TRUE(waitFor([&] { return finished.done; }));
    EXPECT_GE(ticks, 10);
    ASSERT_TRUE(finished.run);
    EXPECT_EQ(finished.run->samples(chPumpAPressure).size(), 50u);
}

TEST_F(BackgroundLoading, TwoRunsLoadAtOnceEachIntoItsOwn)
{
    QTemporaryDir other;
    write("Pump A.txt", pumpLog(4000, "100"));
    writeFile(other.path(), "Pump A.txt", pumpLog(3000, "300"));
    writeFile(other.path(), "Pump B.txt", damagedStampLog());
    RecordingLoadHooks otherHooks;
    otherHooks.script.okByDefault = false;
    Finished first, second;
    const auto a = startLoad(hooks, dir.path(), first);
    const auto b = startLoad(otherHooks, other.path(), second);
    ASSERT_TRUE(waitFor([&] { return first.done && second.done; }));
    ASSERT_TRUE(first.run && second.run);
    EXPECT_EQ(first.run->samples(chPumpAPressure).size(), 4000u);
    EXPECT_EQ(first.run->samples(chPumpAPressure)[0].value, 100.0);
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
    // The second run's Cancel ended its own load only.
    EXPECT_EQ(otherHooks.script.warnings.size(), 1);
    EXPECT_TRUE(second.run->samples(chPumpAPressure).empty());
    EXPECT_EQ(hooks.sources[chPumpAPressure], path("Pump A.txt"));
    EXPECT_EQ(otherHooks.sources[chPumpAPressure], other.path() + "/Pump A.txt");
}

// The parsers look at the stop while they walk a log: one asked to stop ends with
// LoadStopped long before the log's end; one not asked reports every byte it walked.
TEST(ParseWatching, AParserEndsInsideALogOnceAStopIsAskedFor)
{
    const QByteArray log = longPumpLog(80000);
    const std::string_view text(log.constData(), static_cast<std::size_t>(log.size()));
    {
        std::stop_source source;
        ParseWatch watch;
        watch.setStop(source.get_token());
        ParseWatchScope scope(&watch);
        const PumpLog parsed = ParsePumpLog(text, PumpForm::FourValue);
        ASSERT_FALSE(parsed.error);
        EXPECT_EQ(parsed.columns[1].size(), 80000u);
        EXPECT_EQ(watch.walked(), text.size());
    }
    std::stop_source source;
    source.request_stop();
    ParseWatch watch;
    watch.setStop(source.get_token());
    ParseWatchScope scope(&watch);
    EXPECT_THROW(ParsePumpLog(text, PumpForm::FourValue), LoadStopped);
    EXPECT_LT(watch.walked(), text.size() / 4); // at the first look, a few thousand lines in
}

// Hooks whose load error prompt runs a call of the test's before its answer (OK).
class PromptingHooks : public RecordingLoadHooks {
public:
    class Ports : public ScriptedPorts {
    public:
        bool warnOkCancel(const QString &text) override
        {
            if (onPrompt)
                onPrompt();
            return ScriptedPorts::warnOkCancel(text);
        }
        std::function<void()> onPrompt;
    };
    UserPorts &ports() override { return prompting; }
    Ports prompting;
};

// Closing the window stops its load: the load is let go of while a large log is being read,
// or from inside its own prompt (the window closed while the prompt waits); it returns at
// once, leaves no thread, and nothing more reaches the hooks.
TEST_F(BackgroundLoading, LettingGoOfALoadStopsItAndLeavesNoThread)
{
    write("Pump A.txt", pumpLog(100));
    write("Pump B.txt", longPumpLog(86000)); // parsed long enough to be stopped inside
    const int before = threadCount();
    for (const bool atPrompt : {false, true}) {
        SCOPED_TRACE(atPrompt ? "at the prompt" : "while reading");
        if (atPrompt)
            write("Pump A.txt", damagedStampLog());
        PromptingHooks recorded;
        Finished finished;
        auto load = startLoad(recorded, dir.path(), finished);
        if (atPrompt) {
            recorded.prompting.onPrompt = [&] { load.reset(); };
            ASSERT_TRUE(waitFor([&] { return !load; }));
        } else {
            ASSERT_TRUE(waitFor([&] {
                return recorded.prompting.status.contains(QStringLiteral("Loading Pump B.txt, please wait..."));
            }));
            load.reset();
        }
        EXPECT_EQ(threadCount(), before);
        const QStringList shown = recorded.prompting.status;
        QCoreApplication::processEvents();
        EXPECT_FALSE(finished.done);
        EXPECT_FALSE(recorded.ready);
        EXPECT_EQ(recorded.prompting.status, shown);
    }
}

// Bad input on the background path: each ends the load with a clear answer and disturbs
// nothing else.
TEST_F(BackgroundLoading, BadInputEndsWithAClearAnswer)
{
    const struct {
        const char *name;
        // Sets up the folder and the trap; the folder holds Pump A.txt (60 lines).
        std::function<void(const QString &folder, TrappedFiles &files)> prepare;
        const char *error; // part of the error the load ended with; nullptr: none
        std::size_t pumpA; // Pump A pressures loaded when it ended without error
    } cases[] = {
        {"a log that grows while it is read: what it held when opened",
         [](const QString &folder, TrappedFiles &files) {
             files.afterOpen = [folder](const QString &path) {
                 if (!path.endsWith("Pump A.txt"))
                     return;
                 QFile grown(path);
                 ASSERT_TRUE(grown.open(QIODevice::Append));
                 grown.write(pumpLine("10:05:00.000", {"1.0", "200", "0.9", "1.1"}).repeated(500));
             };
         },
         nullptr, 60},
        {"a file that vanishes between listing and reading",
         [](const QString &, TrappedFiles &files) {
             files.beforeOpen = [](const QString &path) {
                 if (path.endsWith("Pump B.txt"))
                     QFile::remove(path);
             };
         },
         "Pump B.txt\" was removed while the run was loading", 0},
        {"a named pipe in place of a log: a log the run does not have",
         [](const QString &folder, TrappedFiles &) {
             QFile::remove(folder + "/commandLog.txt");
             ASSERT_EQ(mkfifo(QFile::encodeName(folder + "/commandLog.txt").constData(), 0600), 0);
         },
         nullptr, 60},
        {"the run folder removed while the run loads",
         [](const QString &folder, TrappedFiles &files) {
             files.beforeOpen = [folder](const QString &path) {
                 if (path.endsWith("commandLog.txt"))
                     QDir(folder).removeRecursively();
             };
         },
         "was removed while the run was loading", 0},
    };
    for (const auto &c : cases) {
        QTemporaryDir parent;
        const QString folder = parent.path() + "/Run";
        writeFile(folder, "Pump A.txt", pumpLog(60));
        writeFile(folder, "Pump B.txt", pumpLog(40));
        writeFile(folder, "commandLog.txt",
                  "2024-03-05 10:00:02 Starting job 'J' go\r\n2024-03-05 10:00:12 Ended job 'J' done\r\n");
        TrappedFiles files;
        c.prepare(folder, files);
        RecordingLoadHooks recorded;
        Finished finished;
        const auto load = startLoad(recorded, folder, finished, files);
        ASSERT_TRUE(waitFor([&] { return finished.done; })) << c.name;
        if (c.error) {
            EXPECT_TRUE(finished.error.contains(QLatin1String(c.error)))
                << c.name << ": " << finished.error.toStdString();
            EXPECT_FALSE(finished.run) << c.name;
        } else {
            EXPECT_TRUE(finished.error.isEmpty()) << c.name << ": " << finished.error.toStdString();
            ASSERT_TRUE(finished.run) << c.name;
            EXPECT_TRUE(finished.run->dataLoaded) << c.name;
            EXPECT_EQ(finished.run->samples(chPumpAPressure).size(), c.pumpA) << c.name;
        }
    }
}
