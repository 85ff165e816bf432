// The new file set's two-column logs.
#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

class SeriesLog : public RunFolderTest {};

TEST_F(SeriesLog, EveryLineIsASampleMillisecondsKeptButNotOnTheAxis)
{
    write("pressureALog.txt", "13:05:59.250\t12.5\r\n13:05:59.750\t13\r\n13:06:01.999\t14\r\n");
    loader().ReadSeriesLog(chPumpAPressure, path("pressureALog.txt"));
    ASSERT_EQ(run.samples(0).size(), 3u);
    EXPECT_EQ(seconds(0), (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(run.samples(0)[0].millis, 250);
    EXPECT_EQ(run.samples(0)[1].millis, 750);
    EXPECT_EQ(run.timeBase, 13 * 3600 + 5 * 60 + 59);
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
    EXPECT_EQ(hooks.script.status, QStringList{QStringLiteral("Loading pressureALog.txt, please wait...")});
    EXPECT_EQ(hooks.sources[0], path("pressureALog.txt"));
}

TEST_F(SeriesLog, OnlyTenCharactersAfterTheTabAreRead)
{
    write("pressureALog.txt", "10:00:00.000\t123.4567891234\n");
    loader().ReadSeriesLog(0, path("pressureALog.txt"));
    EXPECT_EQ(values(0), std::vector<double>{123.456789});
}

TEST_F(SeriesLog, AThirdColumnInsideTheWindowStopsTheFileWithThePrompt)
{
    write("pressureALog.txt", "10:00:00.000\t1.0\n10:00:01.000\t1.5\t7\n10:00:02.000\t2.0\n");
    loader().ReadSeriesLog(0, path("pressureALog.txt"));
    EXPECT_EQ(values(0), std::vector<double>{1.0});
    EXPECT_EQ(hooks.script.warnings, QStringList{QStringLiteral(
                                 "Error during data load:\n'1.5\t7' is not a valid floating point value\n\n"
                                 "Continue loading data set?")});
}

TEST_F(SeriesLog, MidnightAddsADayAndAHeadingEndsTheFileAtOnce)
{
    write("a.txt", "23:59:59.000\t1\n00:00:01.000\t2\n");
    loader().ReadSeriesLog(0, path("a.txt"));
    EXPECT_EQ(seconds(0), (std::vector<int>{0, 2}));

    write("b.txt", "time\tvalue\n10:00:00.000\t1\n");
    loader().ReadSeriesLog(1, path("b.txt"));
    EXPECT_TRUE(run.samples(1).empty());
    EXPECT_TRUE(hooks.script.warnings.last().contains(QStringLiteral("'ti' is not a valid integer value")));
}

TEST_F(SeriesLog, AnEmptyFileGivesAnEmptySeriesAndNoPrompt)
{
    write("e.txt", "");
    loader().ReadSeriesLog(3, path("e.txt"));
    EXPECT_TRUE(run.hasSlot(3));
    EXPECT_TRUE(run.samples(3).empty());
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
}
