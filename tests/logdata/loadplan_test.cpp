// The load plan: which logs a folder's files lead to, in reading order, with their parsers
// and channels.
#include "logdata/loadplan.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace runscope;

namespace {

// One line per step: the parser, the file, the channels (the pump's by column 2, 3, 4, 5).
QStringList describe(const LoadPlan &plan)
{
    // Each step is a variant, and std::get_if gives a non-null pointer only for the alternative it
    // holds, so each step adds at most one line, in plan order; a pump's form is printed as its
    // int value.
    QStringList lines;
    for (const LoadStep &step : plan.steps) {
        if (const auto *s = std::get_if<SeriesStep>(&step))
            lines << QStringLiteral("series %1 %2").arg(s->path).arg(s->channel);
        else if (const auto *p = std::get_if<PumpStep>(&step))
            lines << QStringLiteral("pump%1 %2 %3 %4 %5 %6")
                         .arg(int(p->form))
                         .arg(p->path)
                         .arg(p->channels.desiredFlow)
                         .arg(p->channels.pressure)
                         .arg(p->channels.column4)
                         .arg(p->channels.column5);
        else if (const auto *c = std::get_if<CommandStep>(&step))
            lines << QStringLiteral("command %1 %2").arg(c->path).arg(c->channel);
        else if (const auto *t = std::get_if<TemperatureStep>(&step))
            lines << QStringLiteral("temperature %1 %2 %3 %4")
                         .arg(t->folder)
                         .arg(t->channels.lens1)
                         .arg(t->channels.lens2)
                         .arg(t->channels.lens3);
        else if (const auto *a = std::get_if<AutosamplerStep>(&step))
            lines << QStringLiteral("autosampler %1 %2").arg(a->path).arg(a->channel);
    }
    // The optional sampling check goes after all steps, so a plan without one has exactly as many
    // lines as steps.
    if (plan.samplingCheck)
        lines << QStringLiteral("sampling %1").arg(*plan.samplingCheck);
    return lines;
}

// Builds an in-memory folder "r" holding each name as an empty file, so the plan can only depend
// on which names are present.
LoadPlan planFor(const QStringList &names)
{
    MemoryRunFiles files;
    for (const QString &name : names)
        files.add(QStringLiteral("r/") + name, QByteArray());
    return PlanRunLoad(files, QStringLiteral("r"));
}

} // namespace

// In every case pumps A and B come first with the same channels; the third step is the sample pump
// (form 2) when Pump S is present, the two-value Pump A2 (form 1) when that is present, and
// otherwise the temperature logs of the folder itself.
TEST(LoadPlan, LegacyPumpLogsWithTheirColumnsInReadingOrder)
{
    struct Case {
        QStringList files;
        QString third; // the step after pumps A and B
    } cases[] = {
        {{"pump a.txt", "Pump S.txt"}, "pump2 r/Pump S.txt 5 2 15 16"},
        {{"Pump A2.txt"}, "pump1 r/Pump A2.txt 5 2 16 16"},
        {{"Pump B.txt"}, "temperature r 10 11 12"},
    };
    for (const Case &c : cases) {
        const LoadPlan plan = planFor(c.files);
        EXPECT_FALSE(plan.refused);
        // A file the folder spells otherwise is read under its own name; a missing one under
        // the name asked for.
        const QString pumpA = c.files.contains("pump a.txt") ? "r/pump a.txt" : "r/Pump A.txt";
        // Command, autosampler and Pump A's sampling check follow in every case, so only the third
        // line differs between cases.
        EXPECT_EQ(describe(plan),
                  (QStringList{"pump0 " + pumpA + " 3 0 8 6", "pump0 r/Pump B.txt 4 1 9 7", c.third,
                               "command r/commandLog.txt 13", "autosampler r/Autosampler.txt 14", "sampling " + pumpA}))
            << c.files.join(',').toStdString();
    }
}

// The new set alone gives ten series steps on channels 0 to 9 and no sampling line, since exactly
// ten lines come out.
TEST(LoadPlan, TheNewFileSetAloneOrBeforeTheLegacyOne)
{
    const QStringList newSet = describe(planFor({"pressureALog.txt"}));
    ASSERT_EQ(newSet.size(), 10);
    EXPECT_EQ(newSet.first(), "series r/pressureALog.txt 0");
    EXPECT_EQ(newSet.last(), "series r/flowBRealLog.txt 9");

    // With both sets, the new set's ten steps come first unchanged, then the legacy set's six
    // lines.
    const QStringList both = describe(planFor({"pressureALog.txt", "Pump A.txt"}));
    ASSERT_EQ(both.size(), 16);
    EXPECT_EQ(both.mid(0, 10), newSet);
    EXPECT_EQ(both.at(10), "pump0 r/Pump A.txt 3 0 8 6");
}

// A file of the older set refuses the whole plan even beside a legacy pump log; a folder with only
// the command log is accepted but plans nothing.
TEST(LoadPlan, TheOlderFileSetIsRefusedAndAnEmptyFolderReadsNothing)
{
    const LoadPlan older = planFor({"pressure_a.txt", "Pump A.txt"});
    EXPECT_TRUE(older.refused);
    EXPECT_TRUE(older.steps.empty());
    EXPECT_FALSE(older.samplingCheck);

    const LoadPlan empty = planFor({"commandLog.txt"});
    EXPECT_FALSE(empty.refused);
    EXPECT_TRUE(empty.steps.empty());
    EXPECT_FALSE(empty.samplingCheck);
}
