#pragma once
// The program's frame: menus and tool bar (from the action table), the run tree on the
// left, graph windows as MDI children, the status bar with its progress bar. It builds its
// parts and wires them: the tree model and its navigation, the child windows, opening and
// the recently-used list, the colour commands, the pages. It owns the program-wide state
// (modes, profile, recently-used list, temporary folder) and the closing sequence.

#include "actions.h"
#include "app/mrulist.h"
#include "app/profile.h"
#include "app/runwindowhost.h"
#include "app/sessionfolder.h"
#include "app/settingsstore.h"

#include <QMainWindow>

#include <array>
#include <memory>

class QLabel;
class QMdiArea;
class QProgressBar;
class QSplitter;
class QToolBar;
class QKeyEvent;
class QWheelEvent;
class QToolButton;

namespace runscope {

class MdiWindows;
class OpeningCommands;
class PasswordVault;
class RemoteRetrieval;
class RemoteUi;
class StatusProgress;
class WindowRemoteUi;
class Opener;
class PageCommands;
class PrintService;
class ProfileCommands;
class RunTreeModel;
class RunTreeNavigation;
class RunTreeView;
class TAboutBox;
class TMDIChild;
class UserPorts;
class WindowPorts;

struct MainFormOptions {
    QStringList arguments;                // after the program name: switches and an optional path
    UserPorts *script = nullptr;          // nullptr: dialogs answer the questions (see WindowPorts)
    Opener *opener = nullptr;             // nullptr: the desktop
    QString programFolder;                // "": the executable's folder (or the data folder)
    QString dataFolder;                   // "": where the shipped files lie (ProgramDataFolder())
    SettingsStore settings;               // the user's settings unless replaced
    RemoteUi *remoteUi = nullptr;         // nullptr: the remote commands' dialogs and worker threads
    bool useKeychain = true;              // false: typed passwords are stored enciphered only
    PrintService *printService = nullptr; // nullptr: the platform's print dialog and printers
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(MainFormOptions options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- what other parts and tests read ---
    const StartupModes &modes() const { return m_modes; }
    const MruList &mruList() const { return m_mruList; }
    const QString &tempFolder() const { return m_tempFolder; }
    RunTreeModel &treeModel() const;
    RunTreeNavigation &navigation() const { return *m_navigation; }
    MdiWindows &windows() const { return *m_windows; }
    OpeningCommands &opening() const { return *m_opening; }
    ProfileCommands &profileCommands() const { return *m_profileCommands; }
    RemoteRetrieval &remote() const { return *m_remote; }
    WindowRemoteUi *remoteWindowUi() const { return m_remoteUi; }
    QAction *action(Act act) const { return m_actions[act]; }
    UserPorts &ports();
    TMDIChild *ActiveGraphWindow() const;
    QPoint statusPointer() const { return m_statusPointer; }
    // The modifiers of the last key event the key preview saw.
    const KeyState &keys() const { return m_keys; }

    // The frame's controls.
    RunTreeView *TreeView = nullptr;
    QWidget *LeftPanel = nullptr;
    QSplitter *Splitter1 = nullptr;
    QMdiArea *MdiArea = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QProgressBar *UnZipProgressBar = nullptr;
    QToolButton *CancelDownloadButton = nullptr; // shown while an archive unzips or downloads
    std::array<QLabel *, 4> StatusPanels{};
    TAboutBox *AboutBox = nullptr;

    void SetStatusText(const QString &text);
    // Applies every action's update rule; runs when activation, the tree or the window
    // count changes.
    void UpdateActions();

    void FormShow();
    void HelpAbout1Execute();
    // The zoom-level dialog of the status panel under statusPointer.
    void StatusBarDblClick();
    // Every graph window pans by (dx, dy) pixels and redraws.
    void PanAllWindows(int dx, int dy);
    // "Compare": a compare node over the runs of all graph windows, and its window.
    void CompareGraphs1Execute();
    bool CompareGraphs1Update() const;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildFrame();
    void buildStatusBar();
    void buildRemote();
    void showFindRuns(); // findrunshost.cpp
    void connectActions();
    void connectPages();
    void applyModeVisibility();
    void scheduleUpdate();
    void restoreWindowPlacement();
    template <typename F> void guarded(F &&handler);
    bool ForwardWheel(QWidget *watched, QWheelEvent *event);
    bool TabBetweenTreeAndWindow(QWidget *watched, const QKeyEvent &key);

    MainFormOptions m_options;
    StartupModes m_modes;
    QStringList m_knownLogFiles;
    MruList m_mruList;
    ColorProfile m_profile;
    QString m_programFolder;
    std::unique_ptr<SessionFolder> m_session; // this copy's own temporary folder
    QString m_tempFolder;
    QString m_batchStyleSheetPath;
    QString m_configStyleSheetPath;
    QString m_demoArchive;  // "Open Demo Run"; "" when the program came without it
    KeyState m_keys;        // the modifiers of the last key event (key preview)
    QPoint m_statusPointer; // the pointer over the status bar, for the graph windows' read-outs

    std::unique_ptr<WindowPorts> m_ports;
    std::unique_ptr<Opener> m_ownOpener;
    Opener *m_opener = nullptr;
    std::unique_ptr<RunTreeModel> m_treeModel;
    std::unique_ptr<RunTreeNavigation> m_navigation;
    ActionTable m_actions;
    ActionTable::Menus m_menus;
    MdiWindows *m_windows = nullptr;
    OpeningCommands *m_opening = nullptr;
    std::unique_ptr<ProfileCommands> m_profileCommands;
    std::unique_ptr<PageCommands> m_pages;
    std::unique_ptr<PasswordVault> m_vault;
    WindowRemoteUi *m_remoteUi = nullptr;
    StatusProgress *m_statusProgress = nullptr;
    std::unique_ptr<RemoteRetrieval> m_remote;
    QWidget *m_findRuns = nullptr;
    bool m_shown = false;
    bool m_updatePending = false;
};

} // namespace runscope
