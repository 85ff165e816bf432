#include "loadfixture.h"

using namespace runscope;
using namespace runscope::test;

class TemperatureLog : public RunFolderTest {
protected:
    void read() { loader().ReadTemperatureLog(10, 11, dir.path(), 12); }
};

TEST_F(TemperatureLog, ThreeColumnsAfterAHeadingRoundedToTheSecond)
{
    write("corvane-halden-lens-0815.txt",
          "time\tT1\tT2\tT3\n12:00:00.000\t21.5\t22\t23\n12:00:00.700\t24\t25\t26\n12:00:00.900\t0\t0\t0\n");
    read();
    EXPECT_EQ(values(10), (std::vector<double>{21.5, 24}));
    EXPECT_EQ(values(12), (std::vector<double>{23, 26}));
    EXPECT_EQ(seconds(11), (std::vector<int>{0, 1}));
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Loading corvane-halden-lens-0815.txt, please wait..."));
}

TEST_F(TemperatureLog, NoMatchingFileNamesNoFile)
{
    read();
    EXPECT_EQ(hooks.script.status.last(), QStringLiteral("Loading , please wait..."));
    EXPECT_EQ(hooks.sources[10], QString());
    EXPECT_FALSE(run.hasSlot(10)); // left as it was; loading gives it an empty list later
}

TEST_F(TemperatureLog, AFifthColumnFailsTheThirdTemperature)
{
    write("CORVANE-HALDEN-LENS.TXT", "12:00:00.000\t1\t2\t3\n12:00:01.000\t1\t2\t3\t4\n");
    read();
    EXPECT_EQ(values(12), std::vector<double>{3});
    ASSERT_EQ(hooks.script.warnings.size(), 1);
    EXPECT_TRUE(hooks.script.warnings[0].contains(QStringLiteral("'3\t4' is not a valid floating point value")));
}

class AutosamplerLog : public RunFolderTest {
protected:
    void read(const QByteArray &text)
    {
        write("Autosampler.txt", text);
        loader().ReadAutosamplerLog(chAutosampler, path("Autosampler.txt"));
    }
};

TEST_F(AutosamplerLog, HeadingsRenameTheChannelAndAreNotData)
{
    read("date time\tload [kg]\nx\ttemp [C]\n" + pumpLine("08:15:03.000", {"1.25", "ignored"}) +
         pumpLine("08:15:03.499", {"9"}) + pumpLine("08:15:03.500", {"2.5"}));
    EXPECT_EQ(hooks.captions[chAutosampler], QStringLiteral("Autosampler temp. [C]"));
    EXPECT_EQ(values(14), (std::vector<double>{1.25, 2.5}));
    EXPECT_EQ(seconds(14), (std::vector<int>{0, 1}));
}

TEST_F(AutosamplerLog, OnlyAHeadingGivesAnEmptySeriesAndTheCaption)
{
    read("date time\tload [N]\r\n");
    EXPECT_EQ(hooks.captions[chAutosampler], QStringLiteral("Autosampler load [N]"));
    EXPECT_TRUE(run.hasSlot(14));
    EXPECT_TRUE(run.samples(14).empty());
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
}

TEST_F(AutosamplerLog, AnUnknownHeadingIsDataAndEndsTheFile)
{
    read("date time\tweight\n" + pumpLine("08:15:03.000", {"1"}));
    EXPECT_TRUE(hooks.captions.empty());
    EXPECT_TRUE(run.samples(14).empty());
    EXPECT_EQ(hooks.script.warnings.size(), 1);
}
