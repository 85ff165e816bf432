// The colour commands in the real window under the offscreen platform.
#include "app/treepictures.h"
#include "mainformfixture.h"

using namespace runscope;
using namespace runscope::test;

namespace {

// Exercises the colour and profile commands of the real main window under the offscreen platform.
// The first test opens a run and checks pump A pressure's starting colour. It then enters
// line-colour mode with its status hint and picks a queued colour for pump B pressure through
// PickChannelColor. That colour must reach the window, the tree record and the node picture, and
// the status must return to Ready; a queued -1 cancels and leaves pump A as it was. Setting the
// default profile asks first: refused, nothing is written to the ini file; accepted, line colours
// and show flags are written, and a run opened afterwards takes the new pump B colour. The second
// test seeds the ini with a non-numeric LineColor1 and odd MRU entries. Startup must show a single
// type message, for LineColor1 only, and still reach Ready. Pump A then keeps its default colour,
// while pump B takes the stored number.
TEST_F(MainFormFixture, ColourChangesAndTheDefaultProfile)
{
    const QString r1 = makeRun(QStringLiteral("d/L/Run1"));
    start();
    open(r1 + QStringLiteral("/Pump A.txt"));
    TMDIChild *w = form->ActiveGraphWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ChannelColor(chPumpAPressure), 0x0000FFu);
    TViewNodeData *rec = runNode("L", "Run1")->record<TViewNodeData>();

    form->action(Act::ChangeLineColor1)->trigger();
    EXPECT_TRUE(form->action(Act::ChangeLineColor1)->isChecked());
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Select line to change its color!"));
    script.colorAnswers.push_back(0x00FF00u);
    form->profileCommands().PickChannelColor(rec, chPumpBPressure);
    EXPECT_EQ(w->ChannelColor(chPumpBPressure), 0x00FF00u);
    TreeNode *pumpB = RunTreeModel::FindChannelNode(*rec, chPumpBPressure);
    EXPECT_EQ(pumpB->record<TChildNodeData>()->color, 0x00FF00u);
    EXPECT_EQ(NodePicture(*pumpB, false), imgChannelShown);
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Ready."));
    script.colorAnswers.push_back(-1); // cancelled: nothing changes
    form->profileCommands().PickChannelColor(rec, chPumpAPressure);
    EXPECT_EQ(w->ChannelColor(chPumpAPressure), 0x0000FFu);

    script.confirmAnswers.push_back(false);
    form->action(Act::SetAsDefaultProfile1)->trigger();
    EXPECT_FALSE(QFileInfo::exists(ini) && QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("LineColor2")));
    script.confirmAnswers.push_back(true);
    form->action(Act::SetAsDefaultProfile1)->trigger();
    EXPECT_TRUE(script.asked.contains(
        QStringLiteral("Set as default Profile?\nThis will overwrite the default profile for current user!")));
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value(QStringLiteral("LineColor2")).toInt(), 0x00FF00);
        EXPECT_EQ(s.value(QStringLiteral("LineColor7")).toInt(), 0); // no node in plain mode
        EXPECT_EQ(s.value(QStringLiteral("ShowLine1")).toInt(), 1);
        EXPECT_EQ(s.value(QStringLiteral("ShowLine3")).toInt(), 0);
    }
    // the next run listed takes the new profile
    const QString r2 = makeRun(QStringLiteral("d/L/Run2"));
    open(r2 + QStringLiteral("/Pump A.txt"));
    TViewNodeData *rec2 = runNode("L", "Run2")->record<TViewNodeData>();
    EXPECT_EQ(RunTreeModel::FindChannelNode(*rec2, chPumpBPressure)->record<TChildNodeData>()->color, 0x00FF00u);
}

TEST_F(MainFormFixture, ProfileValueOfTheWrongTypeIsShownAndTheProgramStarts)
{
    // The recently-used entries are text of any form: odd ones show nothing.
    writeFile(dir.path(), QStringLiteral("settings.ini"),
              "[General]\nLineColor1=abc\nLineColor2=4660\nMRU1=1, 2\nMRU2=@Invalid()\nMRU3=42\n");
    const QString r1 = makeRun(QStringLiteral("d/L/Run1"));
    start();
    EXPECT_EQ(script.messages, QStringList{QStringLiteral("Invalid data type for 'LineColor1'")});
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Ready."));
    open(r1 + QStringLiteral("/Pump A.txt"));
    TViewNodeData *rec = runNode("L", "Run1")->record<TViewNodeData>();
    EXPECT_EQ(RunTreeModel::FindChannelNode(*rec, chPumpAPressure)->record<TChildNodeData>()->color, 0x0000FFu);
    EXPECT_EQ(RunTreeModel::FindChannelNode(*rec, chPumpBPressure)->record<TChildNodeData>()->color, 4660u);
}

} // namespace
