// The whole load: file sets, reader order, the prompt, ranges and the run hint.
#include "loadfixture.h"
#include "logdata/textlines.h"

#include <QFile>

using namespace runscope;
using namespace runscope::test;

namespace {
// The new file set, listed in channel order, so kNewSet[i] feeds channel i.
const char *const kNewSet[] = {
    "pressureALog.txt",  "pressureBLog.txt",    "pressureSampleLog.txt", "flowADesiredLog.txt", "flowBDesiredLog.txt",
    "flowSampleLog.txt", "flowAForwardLog.txt", "flowBForwardLog.txt",   "flowARealLog.txt",    "flowBRealLog.txt"};
} // namespace

// Each test gets its own temporary run folder, RunData and recording hooks from RunFolderTest.
class Loading : public RunFolderTest {};

// File k starts with the value k, so channel 4 (flowBDesiredLog.txt) reads {4, 1}. Channels 10 to
// 15 stay empty. The status list holds one "Loading" entry per file plus "Ready.", which makes 11
// entries.
TEST_F(Loading, NewFileSetOnlyFillsChannelsZeroToNine)
{
    int k = 0;
    for (const char *name : kNewSet)
        write(QLatin1String(name), seriesLog({double(k++), 1.0}));
    load();
    EXPECT_TRUE(run.dataLoaded);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(run.samples(ch).size(), ch < 10 ? 2u : 0u) << ch;
    EXPECT_EQ(values(4), (std::vector<double>{4, 1}));
    EXPECT_EQ(run.missingPercent, -1);
    EXPECT_EQ(hooks.hint, QString());
    EXPECT_EQ(run.totalSeconds, 1);
    EXPECT_TRUE(hooks.ready);
    ASSERT_EQ(hooks.script.status.size(), 11);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(hooks.script.status[i], QStringLiteral("Loading %1, please wait...").arg(QLatin1String(kNewSet[i])));
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Ready."));
    EXPECT_EQ(hooks.sources[chFlowSensorB], path("flowBRealLog.txt"));
    EXPECT_EQ(run.timeBase, 36000);
}

// Pump A, Pump S and the temperature file are written on top of a full new set. Channel 1 keeps
// its three values of 5, while channel 2 takes Pump S's second column.
TEST_F(Loading, LegacyPumpLogsReplaceTheNewSetsChannels)
{
    for (const char *name : kNewSet)
        write(QLatin1String(name), seriesLog({5, 5, 5}));
    write("Pump A.txt", pumpLog(10));
    write("Pump S.txt", pumpLine("10:00:00.000", {"3", "4", "5"}));
    write("corvane-halden-lens.txt", "10:00:00.000\t1\t2\t3\n");
    load();
    EXPECT_EQ(run.samples(0).size(), 10u);
    EXPECT_EQ(values(0).front(), 200);
    EXPECT_EQ(values(2), std::vector<double>{4});
    EXPECT_EQ(values(1), (std::vector<double>{5, 5, 5})); // no Pump B.txt: pump B's new-set data stay
    EXPECT_TRUE(run.samples(10).empty());                 // Pump S present: no temperature log read
    EXPECT_EQ(hooks.hint, QStringLiteral("Show graphs"));
}

// A file of the older naming is refused with a message. No slot is created and the run is not
// marked ready, though the status still ends with "Ready.".
TEST_F(Loading, OlderFileSetIsRefused)
{
    write("pressure_a.txt", "10:00:00.000\t1\n");
    load();
    EXPECT_FALSE(run.dataLoaded);
    EXPECT_EQ(hooks.script.messages, QStringList{QStringLiteral("Borland format not supported!")});
    EXPECT_FALSE(run.hasSlot(0));
    EXPECT_FALSE(hooks.ready);
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Ready."));
}

// A folder with no known file still loads, with an empty slot in each of the 16 channels and a
// total of 0 seconds.
TEST_F(Loading, NoKnownFileGivesSixteenEmptySeries)
{
    write("readme.txt", "hello");
    load();
    EXPECT_TRUE(run.dataLoaded);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_TRUE(run.hasSlot(ch));
    EXPECT_EQ(run.totalSeconds, 0);
    EXPECT_TRUE(hooks.script.messages.isEmpty());
}

// Answering Ok lets loading go past the one warning, so Pump B still fills channel 1 with 30
// samples.
TEST_F(Loading, ABadValueAnsweredWithOkKeepsLoading)
{
    write("Pump A.txt", pumpLog(200, "200", 99));
    write("Pump A2.txt", pumpLine("10:00:00.000", {"1", "n/a"}) + pumpLine("10:00:01.000", {"1", "2"}));
    write("Pump B.txt", pumpLog(30));
    load(PromptAnswer::Ok);
    // Pump logs turn damaged values into gaps; the two-value pressure is what prompts.
    EXPECT_EQ(run.samples(0).size(), 200u);
    EXPECT_TRUE(std::isnan(run.samples(0)[99].value));
    EXPECT_EQ(hooks.script.warnings.size(), 1);
    EXPECT_EQ(run.samples(1).size(), 30u);
    EXPECT_TRUE(run.samples(2).empty());
}

// The stamp "xx" on Pump A's second data line fails. Cancelling then stops the load before Pump B,
// so the status holds only two entries. Every channel, activities included, is left with an empty
// slot.
TEST_F(Loading, CancelStopsLaterReadersEmptiesEverythingButStillChecksSampling)
{
    write("Pump A.txt", "date time\tflow\tpressure\r\n" + pumpLine("10:00:00.000", {"1", "1"}) +
                            pumpLine("xx:00:01.000", {"1", "1"}));
    write("Pump B.txt", pumpLog(30));
    load(PromptAnswer::Cancel);
    EXPECT_FALSE(run.continueLoading);
    EXPECT_EQ(hooks.script.status.size(), 2); // Pump A, then "Ready."
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_TRUE(run.hasSlot(ch) && (ch == chActivities ? run.activities().empty() : run.samples(ch).empty()));
    EXPECT_EQ(hooks.hint, QStringLiteral("Show graphs"));
    EXPECT_TRUE(hooks.ready);
}

// Pump A.txt is absent, so channels 0 and 3 keep what the new set gave them. The missing-data
// check then reports 0 instead of a percentage.
TEST_F(Loading, MissingFilesLeaveTheNewSetAlone)
{
    write("pressureALog.txt", seriesLog({1, 2}));
    write("flowADesiredLog.txt", seriesLog({3}));
    write("Pump B.txt", pumpLog(3));
    load();
    EXPECT_EQ(values(0), (std::vector<double>{1, 2}));
    EXPECT_EQ(values(3), std::vector<double>{3});
    EXPECT_EQ(hooks.sources[0], path("Pump A.txt")); // the source still names the file asked for
    EXPECT_TRUE(hooks.script.status.contains(QStringLiteral("Loading Pump A.txt, please wait...")));
    EXPECT_EQ(run.missingPercent, 0); // no Pump A.txt to check
    EXPECT_TRUE(hooks.traces.isEmpty());
}

// The status order is Pump A, Pump B, the temperature step (whose file name is empty because
// nothing matches), the command log and the autosampler. Pump B's line at 09:59:50 sets the base
// to 35990, so the command log's job at 10:00:02 = 36002 starts at second 12. The autosampler's
// 10:00:04 gives the final base of 36004.
TEST_F(Loading, ReaderOrderTheSharedTimeBaseAndExpertVolumes)
{
    write("Pump A.txt", pumpLog(20));
    write("Pump B.txt", "date time\tflow\tpressure\r\n" + pumpLine("09:59:50.000", {"1", "2", "3", "4"}));
    write("commandLog.txt", "2024-03-05 10:00:02 Starting job 'J' go\r\n2024-03-05 10:00:12 Ended job 'J' done\r\n");
    write("Autosampler.txt", "date time\tload [kg]\r\n" + pumpLine("10:00:04.000", {"5"}));
    load(PromptAnswer::Ok, true);
    EXPECT_EQ(hooks.script.status,
              (QStringList{"Loading Pump A.txt, please wait...", "Loading Pump B.txt, please wait...",
                           "Loading , please wait...", "Loading commandLog.txt, please wait...",
                           "Loading Autosampler.txt, please wait...", "Ready."}));
    // Each pump log's first line sets the time base; the command log keeps the one it finds.
    EXPECT_EQ(seconds(chPumpBPressure), std::vector<int>{0});
    ASSERT_EQ(run.activities().size(), 1u);
    EXPECT_EQ(run.activities()[0].start, 12);
    // The volume sums Pump A's sensor samples whose seconds (on Pump A's own axis) fall in
    // the job's seconds 12..22: 0.9 nl/min over seconds 12..19.
    EXPECT_EQ(run.activities()[0].info[8], QStringLiteral("A vol: 0.11 nl"));
    EXPECT_EQ(seconds(chAutosampler), std::vector<int>{0}); // the autosampler sets its own time base
    EXPECT_EQ(run.timeBase, 36004) << "the last reader's time base stays";
    EXPECT_EQ(run.startDate, QDate(2024, 3, 5)) << "with its date";
    for (int ch : {chPumpAPressure, chPumpBDesiredFlow, chAutosampler})
        EXPECT_TRUE(run.roundedStamps[std::size_t(ch)]) << ch;
    EXPECT_EQ(hooks.captions[chAutosampler], QStringLiteral("Autosampler load [kg]"));
}

// One file at a time through the loader's steps: what reaches the hooks and the slots.
TEST_F(Loading, AStepShowsItsFileAndReplacesOnlyTheSlotsItRead)
{
    // The second line has two values where one is expected, so the read stops there and keeps only
    // 1.0.
    write("pressureALog.txt", "10:00:00.000\t1.0\n10:00:01.000\t1.5\t7\n10:00:02.000\t2.0\n");
    run.startDate = QDate(2024, 3, 5);
    loader().ReadLog(SeriesStep{path("pressureALog.txt"), chPumpAPressure});
    EXPECT_EQ(hooks.script.status, QStringList{QStringLiteral("Loading pressureALog.txt, please wait...")});
    EXPECT_FALSE(run.startDate.has_value()) << "the new logs write no date";
    EXPECT_FALSE(run.roundedStamps[chPumpAPressure]) << "they drop the milliseconds";
    EXPECT_EQ(hooks.sources[chPumpAPressure], path("pressureALog.txt"));
    EXPECT_EQ(values(chPumpAPressure), std::vector<double>{1.0}); // what was read before the error stays
    EXPECT_EQ(hooks.script.warnings,
              QStringList{QStringLiteral("Error during data load:\n'1.5\t7' is not a valid floating point value\n\n"
                                         "Continue loading data set?")});

    // An empty file still gives its channel a slot, just an empty one.
    write("e.txt", "");
    loader().ReadLog(SeriesStep{path("e.txt"), chPumpADesiredFlow});
    EXPECT_TRUE(run.hasSlot(chPumpADesiredFlow));
    EXPECT_TRUE(run.samples(chPumpADesiredFlow).empty());

    // Sensor B is filled by hand first. This shows that the four-value Pump B step does not touch
    // it, even though it empties the desired-flow and pressure slots and creates no forward-flow
    // slot.
    run.newSampleList(chFlowSensorB).push_back({42, 0, 0});
    write("Pump B.txt", "time\tVoltage [V]\n" + pumpLine("10:00:00.000", {"1", "2", "3", "4"}));
    loader().ReadLog(PumpStep{path("Pump B.txt"), PumpForm::FourValue, kPumpBChannels});
    EXPECT_TRUE(run.hasSlot(chPumpBDesiredFlow) && run.samples(chPumpBDesiredFlow).empty());
    EXPECT_TRUE(run.hasSlot(chPumpBPressure) && run.samples(chPumpBPressure).empty());
    EXPECT_EQ(values(chFlowSensorB), std::vector<double>{42});
    EXPECT_FALSE(run.hasSlot(chPumpBForwardFlow));

    // The sample pump puts the second column in pressure and the third in forward flow. Its source
    // is recorded under chNone, and the warning count stays at the one from the first step.
    write("Pump S.txt", pumpLine("10:00:00.000", {"1", "2", "0.5"}));
    loader().ReadLog(PumpStep{path("Pump S.txt"), PumpForm::SamplePump, kSamplePumpChannels});
    EXPECT_EQ(values(chPumpSForwardFlow), std::vector<double>{0.5});
    EXPECT_EQ(values(chPumpSPressure), std::vector<double>{2});
    EXPECT_EQ(hooks.sources[chNone], path("Pump S.txt"));
    EXPECT_EQ(hooks.script.warnings.size(), 1);
}

// With no matching file, the step shows an empty name, records an empty source and creates no
// slot. Once the upper-case file exists, its third column lands in channel 3 and its 12:00:00 sets
// the base to 43200.
TEST_F(Loading, TheTemperatureLogIsFoundByPatternIgnoringCase)
{
    loader().ReadLog(TemperatureStep{dir.path(), kTemperatureChannels});
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Loading , please wait..."));
    EXPECT_EQ(hooks.sources[chTemperature1], QString());
    EXPECT_FALSE(run.hasSlot(chTemperature1)); // left as it was; loading gives it an empty list later

    write("CORVANE-HALDEN-LENS-0815.TXT", "12:00:00.000\t1\t2\t3\n");
    loader().ReadLog(TemperatureStep{dir.path(), kTemperatureChannels});
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Loading CORVANE-HALDEN-LENS-0815.TXT, please wait..."));
    EXPECT_EQ(hooks.sources[chTemperature3], path("CORVANE-HALDEN-LENS-0815.TXT"));
    EXPECT_EQ(values(chTemperature3), std::vector<double>{3});
    EXPECT_EQ(run.timeBase, 12 * 3600);
}

// Each case uses a fresh folder, RunData and hooks, so nothing carries over between cases. A
// pressure of 320.5 raises the upper range to 1089, while 320 gives 389. The lower range stays at
// -22 in both.
TEST_F(Loading, HighPressureWidensTheValueRange)
{
    const struct {
        const char *pressure;
        double high;
    } cases[] = {{"320.5", 1089}, {"320", 389}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pressure);
        QTemporaryDir folder;
        writeFile(folder.path(), QStringLiteral("Pump A.txt"), pumpLog(10, c.pressure));
        RunData data;
        RecordingLoadHooks h;
        RunLoader(data, h).LoadRun(folder.path());
        EXPECT_EQ(data.yRangeLow, -22);
        EXPECT_EQ(data.yRangeHigh, c.high);
    }
}

// Seconds 0 to 105 are written except 6 to 12. The hint, its text colour and a single trace line
// then report the 7 %.
TEST_F(Loading, MissingDataShowInTheHintInRed)
{
    QByteArray text = "date time\tflow\tpressure\r\n";
    for (int i = 0; i <= 105; ++i)
        if (i < 6 || i > 12) // seven seconds missing of a 100 s span
            text += pumpLine(("10:" + QByteArray::number(i / 60).rightJustified(2, '0') + ":" +
                              QByteArray::number(i % 60).rightJustified(2, '0') + ".000")
                                 .constData(),
                             {"1", "2", "3", "4"});
    write("Pump A.txt", text);
    load();
    EXPECT_EQ(run.missingPercent, 7);
    EXPECT_EQ(hooks.hint, QStringLiteral("Show graphs (Missing 7 % data)"));
    EXPECT_EQ(hooks.textColor, 255u);
    ASSERT_EQ(hooks.traces.size(), 1);
    EXPECT_TRUE(hooks.traces[0].startsWith(QStringLiteral("|   Missing:7 %")));
    EXPECT_TRUE(hooks.traces[0].endsWith(path("Pump A.txt") + QStringLiteral("       |")));
}

// Both the pump log and the command log are found despite differing case.
TEST_F(Loading, FileNamesMatchIgnoringCase)
{
    write("PUMP A.TXT", pumpLog(5));
    write("commandlog.txt", "2024-03-05 10:00:01 Starting job 'J' go\r\n");
    load();
    EXPECT_EQ(run.samples(0).size(), 5u);
    EXPECT_EQ(run.activities().size(), 1u);
}

// Read permission is removed, and the test is skipped when the file can still be opened, as with
// an administrator account. Otherwise the load throws FileOpenError and the run is never marked
// ready.
TEST_F(Loading, AnUnreadableLogEndsTheLoadWithAnError)
{
    const QString file = write("Pump A.txt", pumpLog(5));
    QFile(file).setPermissions(QFileDevice::WriteOwner);
    if (QFile(file).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_THROW(load(), FileOpenError);
    EXPECT_FALSE(hooks.ready);
}
