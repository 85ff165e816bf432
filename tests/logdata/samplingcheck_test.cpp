// The sampling check of a legacy pump log, from bytes.
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

namespace {
// A pump log with a heading and one line per listed second after 10:00:00.
QByteArray pumpLogAt(const std::vector<int> &seconds, int badLine = -1)
{
    // Stamps are 10:00:00 plus each listed second, so negative seconds give lines before ten
    // o'clock; the line at index badLine gets an unreadable hour.
    QByteArray text = "date time\tflow\tpressure\r\n";
    for (std::size_t i = 0; i < seconds.size(); ++i) {
        const int t = 10 * 3600 + seconds[i];
        QByteArray stamp = QByteArray::number((t / 3600) % 24).rightJustified(2, '0') + ':' +
                           QByteArray::number(t / 60 % 60).rightJustified(2, '0') + ':' +
                           QByteArray::number(t % 60).rightJustified(2, '0') + ".000";
        if (static_cast<int>(i) == badLine)
            stamp = "xx:00:00.000";
        text += pumpLine(stamp.constData(), {"1", "2", "3", "4"});
    }
    return text;
}
std::vector<int> secondsWithout(int span, int missing)
{
    // Five leading lines that are not examined, then 0..span with `missing` seconds left out.
    std::vector<int> v = {-5, -4, -3, -2, -1};
    // Seconds 1 to missing are dropped, so span + 1 - missing lines follow the five leading ones.
    for (int s = 0; s <= span; ++s)
        if (!(s > 0 && s <= missing))
            v.push_back(s);
    return v;
}
// Forty lines at .000 and .500 of seconds 0 to 19, with no heading.
QByteArray twoLinesPerSecond()
{
    QByteArray text;
    for (int i = 0; i < 40; ++i)
        text += pumpLine(
            (QByteArray("10:00:") + QByteArray::number(i / 2).rightJustified(2, '0') + (i % 2 ? ".500" : ".000"))
                .constData(),
            {"1", "2"});
    return text;
}
int check(const QByteArray &text)
{
    return CheckSampleGaps(asText(text)).missingPercent;
}
} // namespace

// The percentage is missing seconds times 100 over the span, truncated: 7 missing of 100 gives 700
// / 100 = 7.
TEST(SamplingCheck, PercentOfMissingSecondsTruncated)
{
    EXPECT_EQ(check(pumpLogAt(secondsWithout(3599, 0))), 0);
    EXPECT_EQ(check(pumpLogAt(secondsWithout(3599, 10))), 0); // 1000 / 3599
    EXPECT_EQ(check(pumpLogAt(secondsWithout(3599, 60))), 1); // 6000 / 3599
    EXPECT_EQ(check(pumpLogAt(secondsWithout(100, 7))), 7);
}

TEST(SamplingCheck, OneStatisticsLineAroundThePath)
{
    // After the five skipped lines come seconds 0 and 3 to 10: the one three-second step counts as
    // Bad, the seven one-second steps as OK, and 2 of 10 seconds missing gives 20 %.
    const SampleGaps gaps = CheckSampleGaps(asText(pumpLogAt(secondsWithout(10, 2))));
    // The path is padded with blanks and the whole line is framed by bars.
    EXPECT_EQ(gaps.traceLine(QStringLiteral("/run/Pump A.txt")),
              QStringLiteral("|   Missing:20 %    TimeDiff:2.0    Worst:1.0 - 3.0     Bad:1     OK:7     "
                             "/run/Pump A.txt       |"));
}

TEST(SamplingCheck, FewLinesVoltageBadStampsAndDoubleLines)
{
    const struct {
        const char *what;
        QByteArray text;
        bool examined; // a statistics line is written
        int low, high; // the percentage lies in [low, high]
    } cases[] = {
        {"five lines with the heading", pumpLogAt({0, 1, 2, 3}), false, 0, 0},
        {"no file or an empty one", "", false, 0, 0},
        {"a voltage log", "x\tVoltage [V]\n" + pumpLogAt(secondsWithout(50, 20)), false, 0, 0},
        {"a bad stamp stops half-way: negative", pumpLogAt(secondsWithout(100, 0), 60), true, -1000, 0},
        {"two lines per second", twoLinesPerSecond(), true, -1000, -1},
    };
    // Logs too short to examine, or with a voltage heading, write no statistics line and report 0;
    // a bad stamp or doubled seconds still write one but give a negative percentage.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const SampleGaps gaps = CheckSampleGaps(asText(c.text));
        EXPECT_EQ(gaps.statistics.has_value(), c.examined);
        EXPECT_GE(gaps.missingPercent, c.low);
        EXPECT_LE(gaps.missingPercent, c.high);
    }
}
