// Jobs of the command log become activities in lanes.
#include "commandlogreader.h"
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

namespace {
QByteArray cmd(const char *time, const char *text)
{
    return QByteArray("2024-03-05 ") + time + " " + text + "\r\n";
}
} // namespace

TEST(QuotedItem, NamesBetweenQuotesAndTheTextBetweenThem)
{
    const QString line = QStringLiteral("Starting job 'A' 'B', 'C' and more");
    EXPECT_EQ(QuotedItems(line), (QStringList{"A", "B", ", ", "C"}));
    EXPECT_EQ(QuotedItem(line, 2), QStringLiteral(", "));
    EXPECT_FALSE(QuotedItem(line, 4).has_value());
    EXPECT_FALSE(QuotedItem(QStringLiteral("Starting job 'X'"), 0).has_value()); // closing quote ends the line
    EXPECT_EQ(QuotedItem(QStringLiteral("Starting job ' X ' ok"), 0), QStringLiteral(" X "));
    EXPECT_FALSE(QuotedItem(QStringLiteral("no quotes"), 0).has_value());
}

class CommandLog : public RunFolderTest {
protected:
    void read(const QByteArray &text, bool expert = false)
    {
        write("commandLog.txt", text);
        hooks.expert = expert;
        loader().ReadCommandLog(chActivities, path("commandLog.txt"));
    }
    const ActivityList &jobs() const { return run.activities(); }
};

TEST_F(CommandLog, LanesAndAlternatingColours)
{
    run.timeBase = 10 * 3600;
    read(cmd("10:00:10", "Starting job 'X' now") + cmd("10:00:20", "Ended job 'X' ok") +
         cmd("10:00:30", "Starting job 'Y' now") + cmd("10:00:31", "Starting job 'Z' now") +
         cmd("10:00:40", "Ended job 'Z' ok"));
    ASSERT_EQ(jobs().size(), 3u);
    EXPECT_EQ(jobs()[0].lane, 0);
    EXPECT_EQ(jobs()[0].start, 10);
    EXPECT_EQ(jobs()[0].end, 20);
    EXPECT_EQ(jobs()[0].color, kActivityColorA);
    EXPECT_EQ(jobs()[1].lane, 0); // X has ended: Y takes lane 0 with the other colour
    EXPECT_EQ(jobs()[1].color, kActivityColorB);
    EXPECT_EQ(jobs()[1].end, -1);
    EXPECT_EQ(jobs()[2].lane, 1);
    EXPECT_EQ(jobs()[2].color, kActivityColorA);
    EXPECT_EQ(jobs()[2].end, 40);
}

TEST_F(CommandLog, AZeroLengthJobKeepsItsLaneForAJobStartingThatSecond)
{
    run.timeBase = 1;
    read(cmd("00:01:41", "Starting job 'X' a") + cmd("00:01:41", "Ended job 'X' b") +
         cmd("00:01:41", "Starting job 'Y' c"));
    ASSERT_EQ(jobs().size(), 2u);
    EXPECT_EQ(jobs()[1].lane, 1);
}

TEST_F(CommandLog, TwoJobsOnOneLineAndTheSameNameTwice)
{
    run.timeBase = 1;
    read(cmd("00:00:01", "Starting job 'A' 'B' go") + cmd("00:00:02", "Starting job 'A' again") +
         cmd("00:00:03", "Ended job 'A' done"));
    ASSERT_EQ(jobs().size(), 3u);
    EXPECT_EQ(jobs()[0].lane, 0);
    EXPECT_EQ(jobs()[1].lane, 1);
    EXPECT_EQ(jobs()[2].lane, 2);
    EXPECT_EQ(jobs()[0].end, -1);
    EXPECT_EQ(jobs()[2].end, 2); // only the later A ends
}

TEST_F(CommandLog, AFirstLineWithoutJobsMeansNoActivities)
{
    read(cmd("00:00:01", "Pump on") + cmd("00:00:02", "Starting job 'A' go"));
    EXPECT_TRUE(run.hasSlot(chActivities));
    EXPECT_TRUE(jobs().empty());
}

TEST_F(CommandLog, TheAccessoryLineAlsoOpensTheLog)
{
    run.timeBase = 1;
    read(cmd("00:00:01", "Init (halden-vireo-spray, column-heating)") + cmd("00:00:05", "Starting job 'A' go"));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0].start, 4);
}

TEST_F(CommandLog, ExpertModeAddsTheVolumesOfBothFlowSensors)
{
    SampleList &a = run.newSampleList(chFlowSensorA);
    SampleList &b = run.newSampleList(chFlowSensorB);
    for (int s = 0; s < 20; ++s) {
        a.push_back({600, s, 0});
        b.push_back({1, s, 0});
    }
    run.timeBase = 100;
    read(cmd("00:01:45", "Starting job 'J' go") + cmd("00:01:55", "Ended job 'J' done"), true);
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0].info[8], QStringLiteral("A vol: 100.00 nl"));
    EXPECT_EQ(jobs()[0].info[9], QStringLiteral("B vol: 0.17 nl"));
    for (int k : {0, 7, 10, 15})
        EXPECT_TRUE(jobs()[0].info[static_cast<std::size_t>(k)].isEmpty());
}

TEST_F(CommandLog, OutsideExpertModeNoInfoAndABadStampKeepsWhatWasRead)
{
    run.timeBase = 1;
    read(cmd("00:00:01", "Starting job 'A' go") + "2024-03-05 xx:00:02 Starting job 'B' go\r\n" +
         cmd("00:00:03", "Ended job 'A' done"));
    ASSERT_EQ(jobs().size(), 1u);
    EXPECT_EQ(jobs()[0].end, -1);
    EXPECT_TRUE(jobs()[0].info[8].isEmpty());
    ASSERT_EQ(hooks.script.warnings.size(), 1);
    EXPECT_TRUE(hooks.script.warnings[0].contains(QStringLiteral("'xx' is not a valid integer value")));
}
