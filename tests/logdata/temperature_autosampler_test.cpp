// The lens temperature and autosampler logs, parsed from bytes.
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

TEST(TemperatureLogParser, Quirks)
{
    using Columns = std::array<std::vector<double>, 3>;
    const struct {
        const char *what;
        const char *text;
        Columns columns;
        std::vector<int> seconds;
        const char *error; // "line: message", "" for none
    } cases[] = {
        {"three columns after a heading, rounded to the second",
         "time\tT1\tT2\tT3\n12:00:00.000\t21.5\t22\t23\n12:00:00.700\t24\t25\t26\n12:00:00.900\t0\t0\t0\n",
         {{{21.5, 24}, {22, 25}, {23, 26}}},
         {0, 1},
         ""},
        {"a fifth column fails the third temperature",
         "12:00:00.000\t1\t2\t3\n12:00:01.000\t1\t2\t3\t4\n",
         {{{1}, {2}, {3}}},
         {0},
         "2: '3\t4' is not a valid floating point value"},
        {"an empty file gives three empty columns", "", {}, {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TemperatureLog log = ParseTemperatureLog(c.text);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(valuesOf(log.columns[i]), c.columns[i]) << i;
            EXPECT_EQ(secondsOf(log.columns[i]), c.seconds) << i;
        }
        EXPECT_EQ(errorOf(log), QString::fromLatin1(c.error));
    }
}

TEST(AutosamplerLogParser, Quirks)
{
    const struct {
        const char *what;
        QByteArray text;
        QStringList captions;
        std::vector<double> values;
        std::vector<int> seconds;
        const char *error; // "line: message", "" for none
    } cases[] = {
        {"headings rename the channel in turn and are not data",
         "date time\tload [kg]\nx\ttemp [C]\n" + pumpLine("08:15:03.000", {"1.25", "ignored"}) +
             pumpLine("08:15:03.499", {"9"}) + pumpLine("08:15:03.500", {"2.5"}),
         {"Autosampler load [kg]", "Autosampler temp. [C]"},
         {1.25, 2.5},
         {0, 1},
         ""},
        {"only a heading gives no samples but the caption",
         "date time\tload [N]\r\n",
         {"Autosampler load [N]"},
         {},
         {},
         ""},
        {"the heading without a blank names the temperature too",
         "x\ttemp[C]\n" + pumpLine("08:15:03.000", {"3"}),
         {"Autosampler temp. [C]"},
         {3},
         {0},
         ""},
        {"an unknown heading is data and ends the file",
         "date time\tweight\n" + pumpLine("08:15:03.000", {"1"}),
         {},
         {},
         {},
         "1: 'ti' is not a valid integer value"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const AutosamplerLog log = ParseAutosamplerLog(asText(c.text));
        EXPECT_EQ(log.captions, c.captions);
        EXPECT_EQ(valuesOf(log.samples), c.values);
        EXPECT_EQ(secondsOf(log.samples), c.seconds);
        EXPECT_EQ(errorOf(log), QString::fromLatin1(c.error));
    }
}
