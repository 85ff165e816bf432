// The legacy pump logs, parsed from bytes: four-value, two-value and sample-pump forms.
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

namespace {
// Ten lines at 0 to 450 ms of 10:00:00, each with its milliseconds as pressure, all round to
// second 0, so only the first (pressure 0) is kept; the line at 600 ms rounds to second 1.
QByteArray sameSecondLines()
{
    QByteArray text;
    for (int ms = 0; ms < 500; ms += 50)
        text += pumpLine(QByteArray("10:00:00.").append(QByteArray::number(ms).rightJustified(3, '0')).constData(),
                         {"1", QByteArray::number(ms).constData(), "1", "1"});
    return text + pumpLine("10:00:00.600", {"1", "7", "1", "1"}); // rounds up into the next second
}
} // namespace

// Each case parses bytes in one form and compares every value column with its expected samples and
// seconds, NaN standing for a gap, then compares the load error text.
TEST(PumpLogParser, Quirks)
{
    using Columns = std::vector<std::vector<double>>;
    const struct {
        const char *what;
        PumpForm form;
        QByteArray text;
        Columns columns;          // the file's value columns in order
        std::vector<int> seconds; // of every column
        const char *error;        // "line: message", "" for none
    } cases[] = {
        {"four columns in order and an empty forward flow is zero",
         PumpForm::FourValue,
         "date time\tflow\tpressure\n" + pumpLine("10:00:00.000", {"1.5", "200", "1.4", ""}) +
             pumpLine("10:00:01.000", {"1.5", "201", "1.3", "0.7"}),
         {{1.5, 1.5}, {200, 201}, {1.4, 1.3}, {0.0, 0.7}},
         {0, 1},
         ""},
        {"damaged values become gaps without a prompt",
         PumpForm::FourValue,
         pumpLine("10:00:00.000", {"1", "n/a", "2", "3"}) + pumpLine("10:00:01.000", {"1", "5", "2", "3"}),
         {{1, 1}, {NaN, 5}, {2, 2}, {3, 3}},
         {0, 1},
         ""},
        {"three tabs leave column four empty and its text becomes the forward flow",
         PumpForm::FourValue,
         pumpLine("10:00:00.000", {"1", "2", "3"}),
         {{1}, {2}, {NaN}, {3}},
         {0},
         ""},
        {"one sample per second after rounding",
         PumpForm::FourValue,
         sameSecondLines(),
         {{1, 1}, {0, 7}, {1, 1}, {1, 1}},
         {0, 1},
         ""},
        {"a voltage file gives the first two columns empty",
         PumpForm::FourValue,
         "time\tVoltage [V]\n" + pumpLine("10:00:00.000", {"1", "2", "3", "4"}),
         {{}, {}},
         {},
         ""},
        {"an empty file gives the first two columns empty", PumpForm::SamplePump, "", {{}, {}}, {}, ""},
        {"a heading without time is data and ends the file",
         PumpForm::FourValue,
         "date\tflow\n" + pumpLine("10:00:00.000", {"1", "2", "3", "4"}),
         {{}, {}, {}, {}},
         {},
         "1: 'da' is not a valid integer value"},
        {"the two-value form protects the flow but not the pressure",
         PumpForm::TwoValue,
         pumpLine("10:00:00.000", {"x", "10"}) + pumpLine("10:00:01.000", {"1", "n/a"}) +
             pumpLine("10:00:02.000", {"1", "12"}),
         {{NaN}, {10}},
         {0},
         "2: 'n/a' is not a valid floating point value"},
        {"the sample pump's forward flow is optional",
         PumpForm::SamplePump,
         pumpLine("10:00:00.000", {"1", "2"}) + pumpLine("10:00:01.000", {"1", "2", " 0.5 "}),
         {{1, 1}, {2, 2}, {0.0, 0.5}},
         {0, 1},
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const PumpLog log = ParsePumpLog(asText(c.text), c.form);
        // ASSERT ends the case when the form gives another count of columns, since the loop below
        // would then index past the log's columns.
        ASSERT_EQ(log.columns.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            // Column i of the log is column i + 2 of the file, the number given in the failure
            // message.
            EXPECT_TRUE(sameValues(valuesOf(log.columns[i]), c.columns[i])) << "column " << i + 2;
            EXPECT_EQ(secondsOf(log.columns[i]), c.seconds) << "column " << i + 2;
        }
        // An empty expected error means no load error prompt; otherwise the text is the line
        // number, a colon and the conversion message.
        EXPECT_EQ(errorOf(log), QString::fromLatin1(c.error));
    }
}

TEST(PumpLogParser, TheFirstStampedLineSetsTheTimeBase)
{
    // 10:00:00.600 rounds to 36001 seconds after midnight (10 × 3600 = 36000, plus the rounded-up
    // second); a log of only a heading, or with no text, sets no time base.
    EXPECT_EQ(ParsePumpLog(asText(pumpLine("10:00:00.600", {"1", "2"})), PumpForm::TwoValue).timeBase, 36001);
    EXPECT_FALSE(ParsePumpLog(asText("date\tflow\n"), PumpForm::TwoValue).timeBase.has_value());
    EXPECT_FALSE(ParsePumpLog("", PumpForm::FourValue).timeBase.has_value());
}

// The date written in front of the first line's stamp goes with the time base it set.
TEST(PumpLogParser, TheFirstLineGivesTheRunsDate)
{
    const QByteArray text =
        "date time\tflow\tpressure\r\n2026-12-31 23:59:59.600\t1\t2\r\n2027-01-01 00:00:00.600\t1\t2\r\n";
    // The second line falls on the next day but the date stays that of the first line; a stamp
    // written as 12/31/26 gives no date, nor does an empty log.
    EXPECT_EQ(ParsePumpLog(asText(text), PumpForm::TwoValue).date, QDate(2026, 12, 31));
    EXPECT_FALSE(ParsePumpLog(asText("12/31/26 10:00:00.000\t1\t2\r\n"), PumpForm::TwoValue).date.has_value());
    EXPECT_FALSE(ParsePumpLog("", PumpForm::FourValue).date.has_value());
}
