// The legacy pump logs: four-value, two-value and sample-pump forms.
#include "loadfixture.h"

#include <cmath>

using namespace runscope;
using namespace runscope::test;

namespace {
bool same(const std::vector<double> &a, const std::vector<double> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))))
            return false;
    return true;
}
const double NaN = std::nan("");
} // namespace

class PumpLog : public RunFolderTest {
protected:
    void readPumpA() { loader().ReadPumpLog(3, 0, path("Pump A.txt"), 6, 8); }
};

TEST_F(PumpLog, FourColumnsGoToTheirChannelsAndAnEmptyForwardFlowIsZero)
{
    write("Pump A.txt", "date time\tflow\tpressure\n" + pumpLine("10:00:00.000", {"1.5", "200", "1.4", ""}) +
                            pumpLine("10:00:01.000", {"1.5", "201", "1.3", "0.7"}));
    readPumpA();
    EXPECT_TRUE(same(values(3), {1.5, 1.5}));
    EXPECT_TRUE(same(values(0), {200, 201}));
    EXPECT_TRUE(same(values(8), {1.4, 1.3}));
    EXPECT_TRUE(same(values(6), {0.0, 0.7}));
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
}

TEST_F(PumpLog, DamagedValuesBecomeGapsWithoutAPrompt)
{
    write("Pump B.txt", pumpLine("10:00:00.000", {"1", "n/a", "2", "3"}) + pumpLine("10:00:01.000", {"1", "5", "2", "3"}));
    loader().ReadPumpLog(4, 1, path("Pump B.txt"), 7, 9);
    EXPECT_TRUE(same(values(1), {NaN, 5}));
    EXPECT_TRUE(same(values(4), {1, 1}));
    EXPECT_TRUE(hooks.script.warnings.isEmpty());
}

TEST_F(PumpLog, ThreeTabsLeaveColumnFourEmptyAndItsTextBecomesTheForwardFlow)
{
    write("Pump A.txt", pumpLine("10:00:00.000", {"1", "2", "3"}));
    readPumpA();
    EXPECT_TRUE(same(values(8), {NaN}));
    EXPECT_TRUE(same(values(6), {3}));
}

TEST_F(PumpLog, OneSamplePerSecondAfterRounding)
{
    QByteArray text;
    for (int ms = 0; ms < 500; ms += 50)
        text += pumpLine(QByteArray("10:00:00.").append(QByteArray::number(ms).rightJustified(3, '0')).constData(),
                         {"1", QByteArray::number(ms).constData(), "1", "1"});
    text += pumpLine("10:00:00.600", {"1", "7", "1", "1"}); // rounds up into the next second
    write("Pump A.txt", text);
    readPumpA();
    EXPECT_TRUE(same(values(0), {0, 7}));
    EXPECT_EQ(seconds(0), (std::vector<int>{0, 1}));
}

TEST_F(PumpLog, VoltageFileIsIgnoredAndLeavesTheOtherSlotsAlone)
{
    run.newSampleList(9).push_back({42, 0, 0});
    write("Pump B.txt", "time\tVoltage [V]\n" + pumpLine("10:00:00.000", {"1", "2", "3", "4"}));
    loader().ReadPumpLog(4, 1, path("Pump B.txt"), 7, 9);
    EXPECT_TRUE(run.hasSlot(4) && run.samples(4).empty());
    EXPECT_TRUE(run.hasSlot(1) && run.samples(1).empty());
    EXPECT_EQ(values(9), std::vector<double>{42});
    EXPECT_FALSE(run.hasSlot(7));
}

TEST_F(PumpLog, AHeadingWithoutTimeIsDataAndEndsTheFile)
{
    write("Pump A.txt", "date\tflow\n" + pumpLine("10:00:00.000", {"1", "2", "3", "4"}));
    readPumpA();
    EXPECT_TRUE(run.samples(0).empty());
    ASSERT_EQ(hooks.script.warnings.size(), 1);
    EXPECT_TRUE(hooks.script.warnings[0].contains(QStringLiteral("is not a valid integer value")));
}

TEST_F(PumpLog, TwoValueFormProtectsTheFlowButNotThePressure)
{
    write("Pump A2.txt", pumpLine("10:00:00.000", {"x", "10"}) + pumpLine("10:00:01.000", {"1", "n/a"}) +
                             pumpLine("10:00:02.000", {"1", "12"}));
    loader().ReadPumpLog(5, 2, path("Pump A2.txt"), chNone, chNone);
    EXPECT_TRUE(same(values(5), {NaN}));
    EXPECT_TRUE(same(values(2), {10}));
    EXPECT_EQ(hooks.script.warnings, QStringList{QStringLiteral(
                                 "Error during data load:\n'n/a' is not a valid floating point value\n\n"
                                 "Continue loading data set?")});
}

TEST_F(PumpLog, SamplePumpForwardFlowIsOptional)
{
    write("Pump S.txt", pumpLine("10:00:00.000", {"1", "2"}) + pumpLine("10:00:01.000", {"1", "2", " 0.5 "}));
    loader().ReadSamplePumpLog(5, 2, path("Pump S.txt"), chNone, 15);
    EXPECT_TRUE(same(values(15), {0.0, 0.5}));
    EXPECT_TRUE(same(values(2), {2, 2}));
}
