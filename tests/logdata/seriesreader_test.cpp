// The new file set's two-column logs, parsed from bytes.
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

TEST(SeriesLogParser, EveryLineIsASampleMillisecondsKeptButNotOnTheAxis)
{
    // Seconds count from the first line's whole second and drop milliseconds without rounding, so
    // 59.750 stays in second 0 and 01.999 is second 2; the time base is 13:05:59 as seconds after
    // midnight.
    const SeriesLog log = ParseSeriesLog("13:05:59.250\t12.5\r\n13:05:59.750\t13\r\n13:06:01.999\t14\r\n");
    ASSERT_EQ(log.samples.size(), 3u);
    EXPECT_EQ(secondsOf(log.samples), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(valuesOf(log.samples), (std::vector<double>{12.5, 13, 14}));
    EXPECT_EQ(log.samples[0].millis, 250);
    EXPECT_EQ(log.samples[1].millis, 750);
    EXPECT_EQ(log.timeBase, 13 * 3600 + 5 * 60 + 59);
    EXPECT_FALSE(log.error.has_value());
}

TEST(SeriesLogParser, Quirks)
{
    // Only ten characters after the tab are parsed, so a third column within them makes the value
    // unreadable and ends the file at that line, while later digits are dropped.
    const struct {
        const char *what;
        const char *text;
        std::vector<double> values;
        std::vector<int> seconds;
        std::optional<std::int32_t> timeBase;
        const char *error; // "line: message" of the load error prompt, "" for none
    } cases[] = {
        {"only ten characters after the tab are read", "10:00:00.000\t123.4567891234\n", {123.456789}, {0}, 36000, ""},
        {"a third column inside the window stops the file with the prompt",
         "10:00:00.000\t1.0\n10:00:01.000\t1.5\t7\n10:00:02.000\t2.0\n",
         {1.0},
         {0},
         36000,
         "2: '1.5\t7' is not a valid floating point value"},
        {"midnight adds a day", "23:59:59.000\t1\n00:00:01.000\t2\n", {1, 2}, {0, 2}, 86399, ""},
        {"a heading ends the file at once and sets no time base",
         "time\tvalue\n10:00:00.000\t1\n",
         {},
         {},
         std::nullopt,
         "1: 'ti' is not a valid integer value"},
        {"an empty file gives no samples and no prompt", "", {}, {}, std::nullopt, ""},
        {"a line without a tab is read from its start",
         "10:00:00.000\n",
         {},
         {},
         36000,
         "1: '10:00:00.0' is not a valid floating point value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A line past midnight gets 86400 added, so 23:59:59 then 00:00:01 gives second 2; a line
        // without a tab still sets the time base from its stamp before its value fails.
        const SeriesLog log = ParseSeriesLog(c.text);
        EXPECT_EQ(valuesOf(log.samples), c.values);
        EXPECT_EQ(secondsOf(log.samples), c.seconds);
        EXPECT_EQ(log.timeBase, c.timeBase);
        EXPECT_EQ(errorOf(log), QString::fromLatin1(c.error));
    }
}
