/*
 * Holds one constant table of every frame action and turns it into QActions, menus and a tool bar.
 * Compile-time checks keep the table at one entry per Act and in Act order, so an Act indexes both
 * the table and the action array directly. The ActionTable constructor must run first. After it,
 * buildMenus, buildToolBar and keyOnlyIn place the same QAction objects in several widgets, and
 * update() checks each entry's rule against an ActionState and ends a pending colour pick or area
 * measure when its action becomes disabled.
 */
#include "actions.h"

#include "commandicons.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

namespace runscope {

namespace {

using R = UpdateRule;

// In the order of Act.
constexpr ActionEntry kEntries[] = {
    {Act::FileOpen1, "FileOpen1", "&Open", "Ctrl+O", "Open log files", R::Always},
    {Act::FileOpenInternal1, "FileOpenInternal1", "Open Internal...", "Ctrl+I",
     "Remote Internal Open|Open an internal file on remote server", R::Always},
    {Act::FileOpenInternal2, "FileOpenInternal2", "Open Internal SJ...", "",
     "Remote Internal Open|Open an internal file on remote server", R::Always},
    {Act::FileOpenRemote1, "FileOpenRemote1", "Open Remote...", "Ctrl+R", "Remote Open|Open a file on remote server",
     R::Always},
    {Act::FindRuns, "FindRuns", "Find Runs...", "Ctrl+Shift+F", "Find Runs|Search the run index", R::Always},
    // Ctrl+F4 closes the active child window, as in every multiple-document frame; the
    // frame's key preview takes the key (a child window's own Close key would make it
    // ambiguous as a shortcut).
    {Act::FileClose1, "FileClose1", "&Close", "", "Close the active window", R::ActiveChild, false, "Ctrl+F4"},
    {Act::FilePrint, "FilePrint", "Print...", "Ctrl+P", "Print...", R::ActiveChild},
    {Act::FilePrintAll, "FilePrintAll", "Print All...", "", "Print all graph windows", R::AnyChild},
    {Act::FileSavePicture, "FileSavePicture", "Save Picture As...", "",
     "Save Picture|Save the picture of the active window as a PNG file", R::ActiveChild},
    {Act::FileExportVisibleData, "FileExportVisibleData", "Export Visible Data...", "",
     "Export Visible Data|Save the shown channels over the visible time range as a CSV file", R::ActiveGraph},
    {Act::ExportTicketReport, "ExportTicketReport", "Export Ticket Report...", "",
     "Export Ticket Report|Save the run as this window shows it, its labels, jobs and errors as one HTML file",
     R::ActiveGraph},
    {Act::FileExit1, "FileExit1", "E&xit", "", "Exit the program", R::Always},
    {Act::CopyGraph, "CopyGraph", "&Copy Graph", "Ctrl+C", "Copy Graph", R::ActiveChild},
    {Act::EditDelete1, "EditDelete1", "&Remove", "Del", "Remove the selected entry", R::TreeSelection},
    {Act::EditDeleteAll, "EditDeleteAll", "Remove &All", "Ctrl+Del", "Remove all entries", R::TreeSelection},
    {Act::Scale1to1, "Scale1to1", "&Scale 1 to 1", "Ctrl+T", "Scale 1 to 1", R::ActiveGraph},
    {Act::ScaleToFit, "ScaleToFit", "Scale To Fit Window", "Ctrl+F", "Scale To Fit Window", R::ActiveGraph},
    {Act::ScaleToMax, "ScaleToMax", "Scale To Max Y", "Ctrl+M", "Scale To Max Y", R::ActiveGraph},
    // Shows Ctrl+O, the key of "&Open", in the menu; the key itself opens files.
    {Act::CompareGraphs1, "CompareGraphs1", "Compare", "", "Compare Graphs|Compare two or more graphs in one window",
     R::Custom, false, "Ctrl+O"},
    {Act::ApplyCoordinate1, "ApplyCoordinate1", "Apply Coordinates", "", "Apply Coordinate Label", R::ActiveGraph,
     true},
    {Act::ChangeLineColor1, "ChangeLineColor1", "Change Line Color", "", "Change the Color of Nearest Line",
     R::ActiveGraph, true},
    {Act::TotalFlow1, "TotalFlow1", "Calculate area", "", "Calculate the area", R::ActiveGraph, true},
    {Act::SetAsDefaultProfile1, "SetAsDefaultProfile1", "Set As Default Profile", "",
     "Make the colours of this window the default profile", R::ActiveGraph},
    // The time is the pointer's over the graph, else the middle of the view.
    {Act::OpenCommandLogHere, "OpenCommandLogHere", "Open Command Log Here", "Ctrl+L",
     "Open Command Log Here|Open the command log at the job under the pointer", R::ActiveGraph},
    {Act::OpenErrorLogHere, "OpenErrorLogHere", "Open Error Log Here", "Ctrl+E",
     "Open Error Log Here|Open the error log at the entry nearest to the pointer's time", R::ActiveGraph},
    {Act::ClearAnnotations, "ClearAnnotations", "Clear Annotations", "",
     "Clear Annotations|Remove the labels and areas of this run, also the saved ones", R::ActiveGraph},
    {Act::ViewCommands1, "ViewCommands1", "Command Log...", "", "View the Command Log for this run", R::Custom},
    {Act::ViewMethodParameters, "ViewMethodParameters", "Method Parameters...", "",
     "View Method Parameters|View Method Parameters in a web browser window", R::Custom},
    {Act::ViewDeviceConfiguration1, "ViewDeviceConfiguration1", "Device Configuration...", "",
     "View Device Configuration|View Device Configuration in a web browser window", R::Custom},
    {Act::ViewLast3ErrorLogs1, "ViewLast3ErrorLogs1", "Lastest three...", "", "View last 3 error log files", R::Custom},
    {Act::ViewErrorLogs1, "ViewErrorLogs1", "All...", "", "View the error log files", R::Custom},
    {Act::CreateSummeryReport1, "CreateSummeryReport1", "Create &Summary Report...", "Ctrl+S",
     "Create report of all runs open", R::Custom},
    {Act::CreateFlushAirReport1, "CreateFlushAirReport1", "Create FlushAir Report", "", "Create the flush-air report",
     R::Custom},
    {Act::WindowCascade1, "WindowCascade1", "&Cascade", "", "Cascade", R::AnyChild},
    {Act::WindowTileHorizontal1, "WindowTileHorizontal1", "Tile &Horizontally", "", "Tile Horizontally", R::AnyChild},
    {Act::WindowTileVertical1, "WindowTileVertical1", "Tile &Vertically", "", "Tile Vertically", R::AnyChild},
    {Act::WindowMinimizeAll1, "WindowMinimizeAll1", "&Minimize All", "", "Minimize All", R::AnyChild},
    {Act::WindowArrangeAll1, "WindowArrangeAll1", "&Arrange All", "", "Arrange All", R::AnyChild},
    {Act::WindowCloseAll1, "WindowCloseAll1", "Close All", "", "Close all windows", R::AnyChild},
    {Act::HelpOpenDemo, "HelpOpenDemo", "Open &Demo Run", "",
     "Open Demo Run|Open the demo archive that comes with the program", R::Always},
    {Act::HelpAbout1, "HelpAbout1", "&About...", "", "About Runscope", R::Always},
};
// A missing or extra entry fails the build here instead of leaving a null QAction in the array.
static_assert(std::size(kEntries) == kActionCount, "one entry per action");

// Checked at compile time: entry i must carry the Act whose value is i, so kEntries[act] is that
// act's own entry.
constexpr bool inOrder()
{
    for (std::size_t i = 0; i < kActionCount; ++i)
        if (static_cast<std::size_t>(kEntries[i].act) != i)
            return false;
    return true;
}
static_assert(inOrder(), "entries in the order of Act");

// A menu item: an action, a separator (Act::Count) or, in the File menu, the place of the
// recently-used entries.
struct MenuItem {
    Act act;
    // When true, the act is ignored and fill() puts the hidden recently-used separator here
    // instead.
    bool mruPlace = false;
};
// mruPlace stays false, so fill() treats this as a plain separator.
constexpr MenuItem kSeparator{Act::Count};

// The tool bar, left to right; Act::Count is a separator.
constexpr Act kToolBar[] = {
    Act::FileOpen1,
    Act::FileOpenRemote1,
    Act::Count,
    Act::CopyGraph,
    Act::Count,
    Act::EditDelete1,
    Act::Count,
    Act::CompareGraphs1,
    Act::Count,
    Act::ViewMethodParameters,
    Act::Count,
    Act::Scale1to1,
    Act::ScaleToFit,
    Act::ScaleToMax,
    Act::Count,
    Act::ApplyCoordinate1,
    Act::ChangeLineColor1,
    Act::TotalFlow1,
    Act::Count,
    Act::WindowCascade1,
    Act::WindowTileHorizontal1,
    Act::WindowTileVertical1,
    Act::Count,
    Act::FilePrint,
};

QString latin(const char *s)
{
    return QString::fromLatin1(s);
}

} // namespace

// act must be below Act::Count; the in-order assertion makes the index land on the entry for act.
const ActionEntry &EntryOf(Act act)
{
    return kEntries[static_cast<std::size_t>(act)];
}

// Custom needs state.custom to be set; an empty function disables the action instead of being
// called.
bool RuleEnables(UpdateRule rule, Act act, const ActionState &state)
{
    switch (rule) {
    case UpdateRule::Always:
        return true;
    case UpdateRule::ActiveChild:
        return state.activeChild;
    case UpdateRule::ActiveGraph:
        return state.activeGraph;
    case UpdateRule::AnyChild:
        return state.anyChild;
    case UpdateRule::TreeSelection:
        return state.treeSelection;
    case UpdateRule::Custom:
        return state.custom && state.custom(act);
    }
    // Reached only for a rule value outside the enumerators, which then enables the action.
    return true;
}

// Two passes: the first creates and configures each QAction and stores it at its Act's index, and
// the second gives each one its icon from CommandIcon, which returns an empty icon for actions it
// draws nothing for.
ActionTable::ActionTable(QWidget *owner)
{
    for (const ActionEntry &entry : kEntries) {
        // owner parents the action, so the actions live as long as the owner; the table holds only
        // pointers.
        auto *a = new QAction(latin(entry.caption), owner);
        // The menu shows the text after a tab in its key column.
        if (*entry.shownKey)
            a->setText(latin(entry.caption) + QLatin1Char('\t') + latin(entry.shownKey));
        a->setObjectName(latin(entry.name));
        // An empty shortcut string leaves the action without a key.
        if (*entry.shortcut)
            a->setShortcut(QKeySequence(latin(entry.shortcut)));
        // "short|long": the short part is the tool tip, the long part shows in the status bar.
        const QString hint = latin(entry.hint);
        // Split at the first bar: "Remote Open|Open a file on remote server" gives the tool tip
        // "Remote Open" and the status tip "Open a file on remote server"; "Print..." has no bar
        // and serves as both.
        const qsizetype bar = hint.indexOf(QLatin1Char('|'));
        a->setToolTip(bar < 0 ? hint : hint.left(bar));
        a->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
        a->setCheckable(entry.checkable);
        // Adding the action to the owner makes its shortcut work while the owner's window is
        // active; keyOnlyIn can later take it back off the owner.
        owner->addAction(a);
        m_actions[static_cast<std::size_t>(entry.act)] = a;
    }
    for (const ActionEntry &entry : kEntries)
        (*this)[entry.act]->setIcon(CommandIcon(entry.act));
}

void ActionTable::onTriggered(Act act, QObject *context, std::function<void()> handler) const
{
    // The lambda takes the handler by move and ignores triggered's checked flag; the connection
    // ends when context is destroyed, so the handler may use context's state.
    QObject::connect((*this)[act], &QAction::triggered, context, [handler = std::move(handler)] { handler(); });
}

void ActionTable::keyOnlyIn(Act act, QWidget *widget) const
{
    QAction *a = (*this)[act];
    // Every widget holding the action loses it except menus and tool bars, so the shortcut no
    // longer fires there while the menu entry and tool button keep working.
    for (QObject *o : a->associatedObjects())
        if (auto *w = qobject_cast<QWidget *>(o); w && !qobject_cast<QMenu *>(w) && !qobject_cast<QToolBar *>(w))
            w->removeAction(a);
    // WidgetWithChildrenShortcut limits the key to widget and its children once it is added below;
    // a shortcut fires only from a widget the action has been added to.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(a);
}

ActionTable::Menus ActionTable::buildMenus(QMenuBar *bar) const
{
    Menus menus;
    // fill appends items in order; an item with mruPlace makes a hidden separator named
    // MRUSeparator and records it in menus, and a later such item would replace the recorded
    // pointer.
    const auto fill = [this, &menus](QMenu *menu, std::initializer_list<MenuItem> items) {
        for (const MenuItem &item : items) {
            if (item.mruPlace) {
                menus.mruPlace = menu->addSeparator();
                menus.mruPlace->setObjectName(QStringLiteral("MRUSeparator"));
                menus.mruPlace->setVisible(false);
            } else if (item.act == Act::Count) {
                menu->addSeparator();
            } else {
                menu->addAction((*this)[item.act]);
            }
        }
    };
    const auto named = [bar](const char *caption, const char *name) {
        QMenu *menu = bar->addMenu(latin(caption));
        menu->setObjectName(latin(name));
        return menu;
    };

    menus.file = named("&File", "File1");
    fill(menus.file, {{Act::FileOpen1},
                      {Act::FileOpenInternal1},
                      {Act::FileOpenInternal2},
                      {Act::FileOpenRemote1},
                      {Act::FindRuns},
                      kSeparator,
                      {Act::FileClose1},
                      kSeparator,
                      {Act::FileSavePicture},
                      {Act::FileExportVisibleData},
                      {Act::ExportTicketReport},
                      kSeparator,
                      {Act::FilePrint},
                      {Act::FilePrintAll},
                      {Act::Count, true}});
    // mruEnd follows the hidden place separator directly, so the recently-used entries go between
    // the two and Exit stays below them.
    menus.mruEnd = menus.file->addSeparator();
    fill(menus.file, {{Act::FileExit1}});

    fill(named("&Edit", "Edit1"), {{Act::CopyGraph}, kSeparator, {Act::EditDelete1}, {Act::EditDeleteAll}});
    fill(named("&Graph", "Graph1"), {{Act::Scale1to1},
                                     {Act::ScaleToFit},
                                     {Act::ScaleToMax},
                                     kSeparator,
                                     {Act::CompareGraphs1},
                                     kSeparator,
                                     {Act::ApplyCoordinate1},
                                     {Act::ChangeLineColor1},
                                     {Act::TotalFlow1},
                                     {Act::ClearAnnotations},
                                     kSeparator,
                                     {Act::OpenCommandLogHere},
                                     {Act::OpenErrorLogHere},
                                     kSeparator,
                                     {Act::SetAsDefaultProfile1}});
    QMenu *view = named("&View", "View1");
    fill(view, {{Act::ViewCommands1}, {Act::ViewMethodParameters}, {Act::ViewDeviceConfiguration1}});
    // The error-log submenu sits between the View actions and the summary report, which is
    // appended after it.
    menus.errorLogs = view->addMenu(QStringLiteral("View Error Logs"));
    menus.errorLogs->setObjectName(QStringLiteral("ViewErrorLogs"));
    fill(menus.errorLogs, {{Act::ViewLast3ErrorLogs1}, {Act::ViewErrorLogs1}});
    fill(view, {{Act::CreateSummeryReport1}});
    menus.automation = named("Automation", "Automation1");
    fill(menus.automation, {{Act::CreateFlushAirReport1}});
    menus.window = named("&Window", "Window1");
    fill(menus.window, {{Act::WindowCascade1},
                        {Act::WindowTileHorizontal1},
                        {Act::WindowTileVertical1},
                        {Act::WindowMinimizeAll1},
                        {Act::WindowArrangeAll1},
                        kSeparator,
                        {Act::WindowCloseAll1}});
    fill(named("&Help", "Help1"), {{Act::HelpOpenDemo}, kSeparator, {Act::HelpAbout1}});
    // The returned pointers belong to menus the bar holds; only file, errorLogs, automation,
    // window and the two separators are handed back.
    return menus;
}

void ActionTable::buildToolBar(QToolBar *bar) const
{
    // Icon only: every tool-bar action has a case in CommandIcon, so none shows as an empty
    // button.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Act act : kToolBar) {
        // Act::Count in kToolBar marks a separator, as it does in the menus.
        if (act == Act::Count)
            bar->addSeparator();
        else
            bar->addAction((*this)[act]);
    }
}

void ActionTable::update(const ActionState &state) const
{
    for (const ActionEntry &entry : kEntries) {
        QAction *a = (*this)[entry.act];
        // Each action's enabled state is set from scratch on every call, so the same state always
        // gives the same result, whatever came before.
        a->setEnabled(RuleEnables(entry.rule, entry.act, state));
    }
    // A colour pick waits for a line of the active graph window; without one it ends.
    QAction *change = (*this)[Act::ChangeLineColor1];
    // Unchecking here ends the pick mode. For example, closing the last graph window clears
    // activeGraph, the ActiveGraph rule disables Change Line Color, and its checked state is
    // dropped with it.
    if (change->isChecked() && !change->isEnabled())
        change->setChecked(false);
    QAction *area = (*this)[Act::TotalFlow1];
    // Calculate area is handled the same way as the colour pick.
    if (area->isChecked() && !area->isEnabled())
        area->setChecked(false);
}

} // namespace runscope
