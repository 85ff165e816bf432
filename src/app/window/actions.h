#pragma once
// The frame's actions: one table, indexed by Act, giving each action its name, caption,
// shortcut, hint, tool-bar picture and update rule. Menus and the tool bar are built from
// it, and update() applies the rules when what they read changes (activation, tree
// selection, window count); nothing polls. User-interface thread only.

#include <QIcon>
#include <QObject>

#include <array>
#include <cstddef>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

namespace runscope {

enum class Act : std::size_t {
    FileOpen1,
    FileOpenInternal1,
    FileOpenInternal2,
    FileOpenRemote1,
    FindRuns,
    FileClose1,
    FilePrint,
    FilePrintAll,
    FileSavePicture,
    FileExportVisibleData,
    ExportTicketReport,
    FileExit1,
    CopyGraph,
    EditDelete1,
    EditDeleteAll,
    Scale1to1,
    ScaleToFit,
    ScaleToMax,
    CompareGraphs1,
    ApplyCoordinate1,
    ChangeLineColor1,
    TotalFlow1,
    SetAsDefaultProfile1,
    OpenCommandLogHere,
    OpenErrorLogHere,
    ClearAnnotations,
    ViewCommands1,
    ViewMethodParameters,
    ViewDeviceConfiguration1,
    ViewLast3ErrorLogs1,
    ViewErrorLogs1,
    CreateSummeryReport1,
    CreateFlushAirReport1,
    WindowCascade1,
    WindowTileHorizontal1,
    WindowTileVertical1,
    WindowMinimizeAll1,
    WindowArrangeAll1,
    WindowCloseAll1,
    HelpOpenDemo,
    HelpAbout1,
    Count
};
constexpr std::size_t kActionCount = static_cast<std::size_t>(Act::Count);

// When an action is enabled.
enum class UpdateRule {
    Always,
    ActiveChild,   // a graph or compare window is active
    ActiveGraph,   // a graph window is active
    AnyChild,      // at least one child window is open
    TreeSelection, // a tree node is selected
    Custom,        // asked of ActionState::custom (the page commands)
};

// What the update rules read.
struct ActionState {
    bool activeChild = false;
    bool activeGraph = false;
    bool anyChild = false;
    bool treeSelection = false;
    std::function<bool(Act)> custom;
};

// The enabled state an action's rule gives in a state.
bool RuleEnables(UpdateRule rule, Act act, const ActionState &state);

struct ActionEntry {
    Act act;
    const char *name; // the action's object name
    const char *caption;
    const char *shortcut; // "" for none
    const char *hint;     // "short|long": tool tip and status bar text; one text serves both
    UpdateRule rule;
    bool checkable = false;
    // A key the menu shows beside the caption without the action taking it (another
    // action has it); "" for none.
    const char *shownKey = "";
};

const ActionEntry &EntryOf(Act act);

class ActionTable {
public:
    // Creates every action as a child of `owner` (which gets them for their shortcuts).
    explicit ActionTable(QWidget *owner);

    QAction *operator[](Act act) const { return m_actions[static_cast<std::size_t>(act)]; }
    // Calls `handler` when the action is triggered.
    void onTriggered(Act act, QObject *context, std::function<void()> handler) const;
    // The action's key works only while the focus is in `widget` (or inside it); the menu
    // still shows it and the menu entry and tool button still work everywhere.
    void keyOnlyIn(Act act, QWidget *widget) const;

    // The menu bar. The recently-used entries go where `mruPlace` is (the File menu);
    // returns the submenus the modes show or hide.
    struct Menus {
        QMenu *file = nullptr;
        QMenu *errorLogs = nullptr;
        QMenu *automation = nullptr;
        QMenu *window = nullptr;
        QAction *mruPlace = nullptr; // the separator before the recently-used entries
        QAction *mruEnd = nullptr;   // the separator after them: entries go before it
    };
    Menus buildMenus(QMenuBar *bar) const;
    void buildToolBar(QToolBar *bar) const;

    // Applies every action's update rule.
    void update(const ActionState &state) const;

private:
    std::array<QAction *, kActionCount> m_actions{};
};

} // namespace runscope
