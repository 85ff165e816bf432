// The action table: rules, shortcuts, menus and tool bar built from it.
#include "app/window/actions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <set>

using namespace runscope;

namespace {

// Turns menu and tool-bar entries into their texts, with each separator as "-", so a whole layout
// compares as one list.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Each enabling case is paired with a state that lacks the rule's flag, so every rule must read
// its own part of the state.
TEST(ActionRules, EachRuleReadsItsPartOfTheState)
{
    struct Case {
        UpdateRule rule;
        ActionState state;
        bool enabled;
    };
    ActionState none;
    // An active child without activeGraph: ActiveChild is enabled by it, ActiveGraph is not.
    ActionState compareActive; // a child that is no graph window
    compareActive.activeChild = true;
    compareActive.anyChild = true;
    ActionState graphActive = compareActive;
    graphActive.activeGraph = true;
    ActionState childrenOnly;
    childrenOnly.anyChild = true;
    ActionState selection;
    selection.treeSelection = true;
    ActionState pagesSay;
    // The callback enables ViewCommands1 alone, so the same state must leave ViewErrorLogs1
    // disabled in the last check.
    pagesSay.custom = [](Act act) { return act == Act::ViewCommands1; };
    const Case cases[] = {
        {UpdateRule::Always, none, true},
        {UpdateRule::ActiveChild, none, false},
        {UpdateRule::ActiveChild, compareActive, true},
        {UpdateRule::ActiveGraph, compareActive, false},
        {UpdateRule::ActiveGraph, graphActive, true},
        {UpdateRule::AnyChild, none, false},
        {UpdateRule::AnyChild, childrenOnly, true},
        {UpdateRule::TreeSelection, graphActive, false},
        {UpdateRule::TreeSelection, selection, true},
        {UpdateRule::Custom, none, false},
        {UpdateRule::Custom, pagesSay, true},
    };
    int row = 0;
    // The row number is streamed into the failure message, naming the case that failed.
    for (const Case &c : cases)
        EXPECT_EQ(RuleEnables(c.rule, Act::ViewCommands1, c.state), c.enabled) << "row " << row++;
    // The Custom rule passes the act to the callback, so the answer differs for each act.
    EXPECT_FALSE(RuleEnables(UpdateRule::Custom, Act::ViewErrorLogs1, pagesSay));
}

TEST(ActionTable, NamesAndShortcutsAsTheMenusShowThem)
{
    QMainWindow owner;
    ActionTable actions(&owner);
    std::set<QString> names;
    // Every index below kActionCount must yield an action. insert reports a duplicate object name
    // as false, and each name must equal its table entry's name.
    for (std::size_t i = 0; i < kActionCount; ++i) {
        const QAction *a = actions[static_cast<Act>(i)];
        ASSERT_TRUE(a);
        EXPECT_TRUE(names.insert(a->objectName()).second) << a->objectName().toStdString();
        EXPECT_EQ(a->objectName(), QLatin1String(EntryOf(static_cast<Act>(i)).name));
    }
    // An empty text gives an empty key sequence, so the last three entries assert that those
    // actions have no shortcut.
    const std::pair<Act, const char *> shortcuts[] = {
        {Act::FileOpen1, "Ctrl+O"},
        {Act::FileOpenInternal1, "Ctrl+I"},
        {Act::FileOpenRemote1, "Ctrl+R"},
        {Act::FindRuns, "Ctrl+Shift+F"},
        {Act::FilePrint, "Ctrl+P"},
        {Act::CopyGraph, "Ctrl+C"},
        {Act::EditDelete1, "Del"},
        {Act::EditDeleteAll, "Ctrl+Del"},
        {Act::Scale1to1, "Ctrl+T"},
        {Act::ScaleToFit, "Ctrl+F"},
        {Act::ScaleToMax, "Ctrl+M"},
        {Act::CreateSummeryReport1, "Ctrl+S"},
        {Act::OpenCommandLogHere, "Ctrl+L"},
        {Act::OpenErrorLogHere, "Ctrl+E"},
        {Act::HelpAbout1, ""},
        {Act::FileClose1, ""},
        {Act::CompareGraphs1, ""},
    };
    for (const auto &[act, keys] : shortcuts)
        EXPECT_EQ(actions[act]->shortcut(), QKeySequence(QString::fromLatin1(keys))) << EntryOf(act).name;
    // "Compare" shows the key of "&Open" in the menu's key column without taking it.
    EXPECT_EQ(actions[Act::CompareGraphs1]->text(), QStringLiteral("Compare\tCtrl+O"));
    // "&Close" shows Ctrl+F4, which the frame's key preview takes.
    EXPECT_EQ(actions[Act::FileClose1]->text(), QStringLiteral("&Close\tCtrl+F4"));
    // The three graph modes are toggles; FileOpen1 serves as a plain action for contrast.
    for (const Act checkable : {Act::ApplyCoordinate1, Act::ChangeLineColor1, Act::TotalFlow1})
        EXPECT_TRUE(actions[checkable]->isCheckable());
    EXPECT_FALSE(actions[Act::FileOpen1]->isCheckable());
}

TEST(ActionTable, HintsGiveTheToolTipAndTheStatusBarText)
{
    QMainWindow owner;
    ActionTable actions(&owner);
    struct Case {
        Act act;
        const char *toolTip;
        const char *statusTip;
    };
    // Most entries expect equal tool and status tips. CompareGraphs1, the remote opens,
    // FileSavePicture, FileExportVisibleData and the two browser views expect a longer status
    // text, and FileOpenInternal1 and FileOpenInternal2 share both texts.
    const Case cases[] = {
        {Act::CopyGraph, "Copy Graph", "Copy Graph"},
        {Act::ApplyCoordinate1, "Apply Coordinate Label", "Apply Coordinate Label"},
        {Act::ChangeLineColor1, "Change the Color of Nearest Line", "Change the Color of Nearest Line"},
        {Act::TotalFlow1, "Calculate the area", "Calculate the area"},
        {Act::CompareGraphs1, "Compare Graphs", "Compare two or more graphs in one window"},
        {Act::FileOpenRemote1, "Remote Open", "Open a file on remote server"},
        {Act::FileOpenInternal1, "Remote Internal Open", "Open an internal file on remote server"},
        {Act::FileOpenInternal2, "Remote Internal Open", "Open an internal file on remote server"},
        {Act::FilePrint, "Print...", "Print..."},
        {Act::FileSavePicture, "Save Picture", "Save the picture of the active window as a PNG file"},
        {Act::FileExportVisibleData, "Export Visible Data",
         "Save the shown channels over the visible time range as a CSV file"},
        {Act::ViewCommands1, "View the Command Log for this run", "View the Command Log for this run"},
        {Act::ViewMethodParameters, "View Method Parameters", "View Method Parameters in a web browser window"},
        {Act::ViewDeviceConfiguration1, "View Device Configuration",
         "View Device Configuration in a web browser window"},
        {Act::ViewErrorLogs1, "View the error log files", "View the error log files"},
        {Act::ViewLast3ErrorLogs1, "View last 3 error log files", "View last 3 error log files"},
        {Act::CreateSummeryReport1, "Create report of all runs open", "Create report of all runs open"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(actions[c.act]->toolTip(), QLatin1String(c.toolTip)) << EntryOf(c.act).name;
        EXPECT_EQ(actions[c.act]->statusTip(), QLatin1String(c.statusTip)) << EntryOf(c.act).name;
    }
}

TEST(ActionTable, MenusAndToolBarComeFromTheTable)
{
    QMainWindow owner;
    ActionTable actions(&owner);
    // The menus are built from the table into the owner's menu bar, and the returned handles give
    // access to single menus and markers.
    const ActionTable::Menus menus = actions.buildMenus(owner.menuBar());
    EXPECT_EQ(captions(owner.menuBar()->actions()),
              QStringList({"&File", "&Edit", "&Graph", "&View", "Automation", "&Window", "&Help"}));
    EXPECT_EQ(captions(menus.file->actions()),
              QStringList({"&Open", "Open Internal...", "Open Internal SJ...", "Open Remote...", "Find Runs...", "-",
                           "&Close\tCtrl+F4", "-", "Save Picture As...", "Export Visible Data...",
                           "Export Ticket Report...", "-", "Print...", "Print All...", "-", "-", "E&xit"}));
    // mruPlace must sit directly before mruEnd and start hidden.
    EXPECT_EQ(menus.file->actions().indexOf(menus.mruPlace) + 1, menus.file->actions().indexOf(menus.mruEnd));
    EXPECT_FALSE(menus.mruPlace->isVisible());
    EXPECT_EQ(captions(menus.window->actions()), QStringList({"&Cascade", "Tile &Horizontally", "Tile &Vertically",
                                                              "&Minimize All", "&Arrange All", "-", "Close All"}));
    // The error-log submenu holds exactly two entries, in this order.
    EXPECT_EQ(captions(menus.errorLogs->actions()), QStringList({"Lastest three...", "All..."}));

    QToolBar bar;
    // The tool bar is built from the same table into a separate bar.
    actions.buildToolBar(&bar);
    for (const QAction *a : bar.actions())
        EXPECT_TRUE(a->isSeparator() || !a->icon().isNull())
            << a->objectName().toStdString(); // pictures, no text buttons
    // Icon-only buttons, so the captions below are the action texts, not what the bar displays.
    EXPECT_EQ(bar.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(captions(bar.actions()), QStringList({"&Open",
                                                    "Open Remote...",
                                                    "-",
                                                    "&Copy Graph",
                                                    "-",
                                                    "&Remove",
                                                    "-",
                                                    "Compare\tCtrl+O",
                                                    "-",
                                                    "Method Parameters...",
                                                    "-",
                                                    "&Scale 1 to 1",
                                                    "Scale To Fit Window",
                                                    "Scale To Max Y",
                                                    "-",
                                                    "Apply Coordinates",
                                                    "Change Line Color",
                                                    "Calculate area",
                                                    "-",
                                                    "&Cascade",
                                                    "Tile &Horizontally",
                                                    "Tile &Vertically",
                                                    "-",
                                                    "Print..."}));
}

TEST(ActionTable, UpdateAppliesTheRulesAndEndsAPendingColourPick)
{
    QMainWindow owner;
    ActionTable actions(&owner);
    ActionState graph;
    graph.activeChild = graph.activeGraph = graph.anyChild = true;
    // The check marks are set after this update, so the empty-state update below has something to
    // clear.
    actions.update(graph);
    actions[Act::ChangeLineColor1]->setChecked(true);
    actions[Act::ApplyCoordinate1]->setChecked(true);
    EXPECT_TRUE(actions[Act::Scale1to1]->isEnabled());
    // EditDelete1 stays disabled with all three window flags set, so its rule reads some other
    // part of the state.
    EXPECT_FALSE(actions[Act::EditDelete1]->isEnabled());

    // A default state turns off actions such as Scale1to1 and WindowCloseAll1 and keeps FileOpen1
    // enabled.
    actions.update(ActionState{});
    EXPECT_FALSE(actions[Act::Scale1to1]->isEnabled());
    EXPECT_FALSE(actions[Act::WindowCloseAll1]->isEnabled());
    EXPECT_TRUE(actions[Act::FileOpen1]->isEnabled());
    EXPECT_FALSE(actions[Act::ChangeLineColor1]->isChecked()); // no line to pick without a graph window
    EXPECT_TRUE(actions[Act::ApplyCoordinate1]->isChecked());  // the label mode stays chosen
}

} // namespace
