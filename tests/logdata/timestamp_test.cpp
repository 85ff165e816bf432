/*
 * Tests the time-stamp helpers that the log parsers share. readStamp takes hours, minutes, seconds
 * and milliseconds from fixed positions, counted from a 1-based start column. RollOver turns the
 * stamps of one file, taken in order, into seconds that keep rising across a clock wrap.
 * DateTimeStampStart remembers where stamps start on dated lines, and LineReader, countLines and
 * countByte split and count the lines of a byte view.
 */
#include "logdata/numbers.h"
#include "logdata/textlines.h"
#include "logdata/timestamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace runscope;

// Every call goes through the same RollOver, so the order of the calls decides what gets added.
static std::int64_t secondOf(RollOver &r, const char *stamp)
{
    return r.absolute(readStamp(stamp, 1));
}

// The first stamp of each case only primes the state. 23:59:59 then 00:00:00 gives 86400, a
// 24-hour wrap; from 11:59:59 it gives 43200, and from 99:59:59 it gives 360000. 12:00 then 13:00
// gives 46800, so the result is the time of day plus any added clock lengths.
TEST(RollOver, AddsTheClockLengthOnlyAfter23_11_Or99)
{
    const struct {
        const char *before;
        const char *after;
        std::int64_t expected;
    } cases[] = {
        {"23:59:59.000", "00:00:00.000", 86400},  {"11:59:59.000", "00:00:00.000", 43200},
        {"99:59:59.000", "00:00:00.000", 360000}, {"22:30:00.000", "00:10:00.000", 600}, // a jump back adds nothing
        {"12:00:00.000", "13:00:00.000", 46800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        RollOver r;
        secondOf(r, c.before);
        EXPECT_EQ(secondOf(r, c.after), c.expected);
    }
}

TEST(ReadStamp, PiecesAtFixedPositionsSeparatorsIgnored)
{
    // The pieces sit at positions 1-2, 4-5, 7-8 and 10-12, whatever characters stand between them.
    const StampTime t = readStamp("13x05y59z250", 1);
    EXPECT_EQ(t.hours, 13);
    EXPECT_EQ(t.minutes, 5);
    EXPECT_EQ(t.seconds, 59);
    EXPECT_EQ(t.millis, 250);
    const StampTime c = readStamp("2024-03-05 08:15:03 Starting job", 12, false);
    EXPECT_EQ(c.hours * 3600 + c.minutes * 60 + c.seconds, 8 * 3600 + 15 * 60 + 3);
}

TEST(ReadStamp, APieceThatIsNoNumberNamesItself)
{
    try {
        // From column 1 the hours piece is the first two characters, which here are 'ti'.
        readStamp("time\tpressure", 1);
        FAIL();
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'ti' is not a valid integer value"));
    }
    try {
        readStamp("12:00", 1); // seconds beyond the line's end
        FAIL();
    } catch (const ConversionError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'' is not a valid integer value"));
    }
}

TEST(DateTimeStampStart, AfterTheBlankBeforeTheTabElseAsBefore)
{
    // A line with a tab and a blank before it sets the start just after the blank, which is
    // position 12 here. A tab without a blank sets 1, and any other line reuses the last start. A
    // fresh object holds 1 as that start.
    DateTimeStampStart start;
    EXPECT_EQ(start.startOf("2024-03-05 10:00:00.000\t1"), 12u);
    EXPECT_EQ(start.startOf("10:00:01.000\t1"), 1u);         // a tab but no blank
    EXPECT_EQ(start.startOf("2024-03-05 10:00:02.000"), 1u); // no tab: as before
    EXPECT_EQ(start.startOf("x\t10:00 y"), 1u);              // blank after the tab: as before
    DateTimeStampStart fresh;
    EXPECT_EQ(fresh.startOf("no tab here"), 1u);
}

// A lone CR ends a line just as CR LF does, and a last line without an end still counts.
// countLines takes CR LF as a single end, so a lone CR LF is one line.
TEST(LineReader, CrLfLfAndLoneCrAllEndLines)
{
    const std::string_view text = "a\r\nb\nc\rd";
    LineReader reader(text);
    std::string_view line;
    std::vector<std::string> lines;
    while (reader.next(line))
        lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(countLines("x\n\n"), 2u);
    EXPECT_EQ(countLines(""), 0u);
    EXPECT_EQ(countLines("\r\n"), 1u);
}

TEST(LineReader, ByteCountsMatchAPlainCountAtEveryRoundBoundary)
{
    // Rounds of 255 blocks of 32 bytes: lengths just below, at and past them, from every
    // alignment, with the byte everywhere (a counter per lane must not wrap within a round).
    const std::size_t round = 255 * 32;
    std::string text(3 * round + 100, 'x');
    for (std::size_t i = 0; i < text.size(); i += 3)
        text[i] = '\n';
    // A text of newlines only makes every lane reach its limit within one round.
    std::string all(2 * round + 7, '\n');
    for (const std::string *source : {&text, &all})
        for (const std::size_t length :
             {std::size_t(0), std::size_t(1), std::size_t(31), round - 1, round, round + 1, 2 * round, 2 * round + 5})
            for (const std::size_t offset : {std::size_t(0), std::size_t(1), std::size_t(17)}) {
                const std::string_view view = std::string_view(*source).substr(offset, length);
                EXPECT_EQ(countByte(view, '\n'), static_cast<std::size_t>(std::count(view.begin(), view.end(), '\n')))
                    << length << " from " << offset;
            }
}
