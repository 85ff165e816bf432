// Jobs of the command log become activities in lanes (parsed from bytes).
#include "loadfixture.h"
#include "logdata/commandlogreader.h"

using namespace runscope;
using namespace runscope::test;

namespace {
// Builds one command-log line from a fixed date, the given time of day, the text and a CRLF
// ending. For example, cmd("10:00:10", "Starting job 'X' now") gives "2024-03-05 10:00:10 Starting
// job 'X' now\r\n".
QByteArray cmd(const char *time, const char *text)
{
    return QByteArray("2024-03-05 ") + time + " " + text + "\r\n";
}

// Parses with only the time base set. The remaining CommandLogInput fields stay
// default-constructed, which is why the loop below expects info[8] and info[9] to stay empty.
CommandLog parse(const QByteArray &text, std::int32_t timeBase)
{
    CommandLogInput input;
    input.timeBase = timeBase;
    return ParseCommandLog(asText(text), input);
}

// One expected activity in log order. An end of -1 marks a job whose start was read but whose end
// line never was.
struct Job {
    const char *name;
    int start, end, lane;
    std::uint32_t color;
};
constexpr std::uint32_t A = kActivityColorA, B = kActivityColorB;
} // namespace

// Items come back in order, including the text between two quoted names, so ", " is item 2. Asking
// past the last item gives no value, and spaces inside the quotes are kept.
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

TEST(CommandLogParser, LanesColoursAndEnds)
{
    const struct {
        const char *what;
        QByteArray text;
        std::int32_t timeBase;
        std::vector<Job> jobs;
        const char *error; // "line: message", "" for none
    } cases[] = {
        {"a lane is free again once its job ended; colours alternate per lane",
         cmd("10:00:10", "Starting job 'X' now") + cmd("10:00:20", "Ended job 'X' ok") +
             cmd("10:00:30", "Starting job 'Y' now") + cmd("10:00:31", "Starting job 'Z' now") +
             cmd("10:00:40", "Ended job 'Z' ok"),
         10 * 3600,
         {{"X", 10, 20, 0, A}, {"Y", 30, -1, 0, B}, {"Z", 31, 40, 1, A}},
         ""},
        {"a zero-length job keeps its lane for a job starting that second",
         cmd("00:01:41", "Starting job 'X' a") + cmd("00:01:41", "Ended job 'X' b") +
             cmd("00:01:41", "Starting job 'Y' c"),
         1,
         {{"X", 100, 100, 0, A}, {"Y", 100, -1, 1, A}},
         ""},
        {"two jobs on one line, and only the later of two same names ends",
         cmd("00:00:01", "Starting job 'A' 'B' go") + cmd("00:00:02", "Starting job 'A' again") +
             cmd("00:00:03", "Ended job 'A' done"),
         1,
         {{"A", 0, -1, 0, A}, {"B", 0, -1, 1, A}, {"A", 1, 2, 2, A}},
         ""},
        {"a first line without jobs means no activities",
         cmd("00:00:01", "Pump on") + cmd("00:00:02", "Starting job 'A' go"),
         1,
         {},
         ""},
        {"the accessory line also opens the log",
         cmd("00:00:01", "Init (halden-vireo-spray, column-heating)") + cmd("00:00:05", "Starting job 'A' go"),
         1,
         {{"A", 4, -1, 0, A}},
         ""},
        {"a bad stamp keeps what was read",
         cmd("00:00:01", "Starting job 'A' go") + "2024-03-05 xx:00:02 Starting job 'B' go\r\n" +
             cmd("00:00:03", "Ended job 'A' done"),
         1,
         {{"A", 0, -1, 0, A}},
         "2: 'xx' is not a valid integer value"},
        {"lines that neither start nor end a job are not read",
         cmd("00:00:01", "Starting job 'A' go") + "garbage xx:yy\r\n" + cmd("00:00:03", "Ended job 'A' done"),
         1,
         {{"A", 0, 2, 0, A}},
         ""},
    };
    // SCOPED_TRACE tags every failure with the case text, since the loop runs all cases in one
    // test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const CommandLog log = parse(c.text, c.timeBase);
        ASSERT_EQ(log.activities.size(), c.jobs.size());
        for (std::size_t i = 0; i < c.jobs.size(); ++i) {
            const TaskData &task = log.activities[i];
            EXPECT_EQ(task.name, QLatin1String(c.jobs[i].name)) << i;
            EXPECT_EQ(task.start, c.jobs[i].start) << i;
            EXPECT_EQ(task.end, c.jobs[i].end) << i;
            EXPECT_EQ(task.lane, c.jobs[i].lane) << i;
            EXPECT_EQ(task.color, c.jobs[i].color) << i;
            // Slots 8 and 9 hold the flow-sensor volumes, which the expert-mode test below fills.
            EXPECT_TRUE(task.info[8].isEmpty() && task.info[9].isEmpty()) << "no volumes outside expert mode";
        }
        EXPECT_EQ(errorOf(log), QString::fromLatin1(c.error));
        // Every case passes a nonzero base, so the log reports none of its own. Compare the
        // zero-base test below.
        EXPECT_FALSE(log.timeBase.has_value()) << "a time base was given";
    }
}

// hasJobs only turns true once a line starts a job. Empty text and a text whose only line has no
// job both leave it false.
TEST(CommandLogParser, OnlyAFileWithJobsCountsAsACommandLog)
{
    EXPECT_FALSE(parse("", 1).hasJobs);
    EXPECT_FALSE(parse(cmd("00:00:01", "Pump on"), 1).hasJobs);
    EXPECT_TRUE(parse(cmd("00:00:01", "Starting job 'A' go"), 1).hasJobs);
}

// A time base of 0 lets the first job line set it: 10:00:05 = 36005. The start becomes 36005 -
// 36005 = 0 and the end 36009 - 36005 = 4.
TEST(CommandLogParser, WithoutATimeBaseTheFirstJobLineSetsIt)
{
    const CommandLog jobs = parse(cmd("10:00:05", "Starting job 'A' go") + cmd("10:00:09", "Ended job 'A' done"), 0);
    EXPECT_EQ(jobs.timeBase, 36005);
    ASSERT_EQ(jobs.activities.size(), 1u);
    EXPECT_EQ(jobs.activities[0].start, 0);
    EXPECT_EQ(jobs.activities[0].end, 4);
}

// With base 100, the job runs from 00:01:45 to 00:01:55, which is seconds 5 to 15 of both sensor
// lists. Each list holds one sample a second from 0 to 19, with values 600 and 1. The volumes are
// printed with two decimals and the unit nl.
TEST(CommandLogParser, ExpertModeAddsTheVolumesOfBothFlowSensors)
{
    SampleList a, b;
    for (int s = 0; s < 20; ++s) {
        a.push_back({600, s, 0});
        b.push_back({1, s, 0});
    }
    CommandLogInput input;
    input.timeBase = 100;
    input.expert = true;
    input.flowSensorA = &a;
    input.flowSensorB = &b;
    const QByteArray text = cmd("00:01:45", "Starting job 'J' go") + cmd("00:01:55", "Ended job 'J' done");
    const CommandLog log = ParseCommandLog(asText(text), input);
    ASSERT_EQ(log.activities.size(), 1u);
    EXPECT_EQ(log.activities[0].info[8], QStringLiteral("A vol: 100.00 nl"));
    EXPECT_EQ(log.activities[0].info[9], QStringLiteral("B vol: 0.17 nl"));
    // Of the info slots checked, only 8 and 9 receive text.
    for (int k : {0, 7, 10, 15})
        EXPECT_TRUE(log.activities[0].info[static_cast<std::size_t>(k)].isEmpty());

    input.flowSensorA = input.flowSensorB = nullptr; // no flow-sensor data: zero volumes
    EXPECT_EQ(ParseCommandLog(asText(text), input).activities[0].info[8], QStringLiteral("A vol: 0.00 nl"));
}

TEST(CommandLogParser, LinesNamingTensOfThousandsOfJobs)
{
    // One line starts 50,000 jobs in as many lanes; one line ends them all at the same second,
    // so every lane holds a zero-length band a job starting that second must not cover.
    constexpr int kJobs = 50000;
    QByteArray names;
    for (int i = 0; i < kJobs; ++i)
        names += "'J" + QByteArray::number(i) + "' ";
    const QByteArray text = cmd("00:01:41", "Starting job " + names + "go") +
                            cmd("00:01:41", "Ended job " + names + "done") + cmd("00:01:41", "Starting job 'Y' go") +
                            cmd("00:01:42", "Starting job 'Z' 'W' go") + cmd("00:01:43", "Ended job 'J7' 'Y' done") +
                            cmd("00:01:44", "Starting job 'V' go") +
                            cmd("00:01:45", "Ended job 'J49999' 'J49999' 'nobody' done");
    const CommandLog log = parse(text, 1);
    // The four extra activities are Y, Z, W and V. The name 'nobody' in an end line matches no job
    // and adds nothing.
    ASSERT_EQ(log.activities.size(), std::size_t(kJobs + 4));
    for (int i = 0; i < kJobs; ++i) {
        const TaskData &task = log.activities[std::size_t(i)];
        ASSERT_EQ(task.name, QStringLiteral("J%1").arg(i));
        ASSERT_EQ(task.lane, i);
        ASSERT_EQ(task.color, A);
        ASSERT_EQ(task.start, 100);
        // J7 is ended again at 00:01:43, giving 103 - 1 = 102. J49999 is ended at 00:01:45, giving
        // 104. Naming it twice on that line still gives one end. Every other job keeps its
        // zero-length end at 100.
        ASSERT_EQ(task.end, i == 7 ? 102 : i == kJobs - 1 ? 104 : 100) << i;
    }
    const std::vector<Job> after{
        {"Y", 100, 102, kJobs, A}, // every lane holds a zero-length band of this second
        {"Z", 101, -1, 0, B},      // a second later the first lane is free again
        {"W", 101, -1, 1, B},
        {"V", 103, -1, 2, B}, // lane 7 ended later, lane 2 still comes first
    };
    for (std::size_t k = 0; k < after.size(); ++k) {
        const TaskData &task = log.activities[std::size_t(kJobs) + k];
        EXPECT_EQ(task.name, QString::fromLatin1(after[k].name));
        EXPECT_EQ(task.start, after[k].start);
        EXPECT_EQ(task.end, after[k].end);
        EXPECT_EQ(task.lane, after[k].lane);
        EXPECT_EQ(task.color, after[k].color);
    }
}
