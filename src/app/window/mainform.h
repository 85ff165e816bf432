#pragma once
// The program's frame: menus, tool bar, the run tree on the left, graph windows as MDI
// children, the status bar with its progress bar. It owns the program-wide state (modes,
// profile, recently-used list, temporary folder) and carries the handlers; the decisions
// live in the core (RunTree, DataSetOpener, MruList, settings).

#include "mrulist.h"
#include "opendataset.h"
#include "profile.h"
#include "runtree.h"
#include "settingsstore.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <map>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QSplitter;
class QToolBar;

namespace runscope {

class Opener;
class PageCommands;
class UserPorts;
class RunTreeView;
class RunWindowHost;
class TAboutBox;
class TMDIChild;
class WindowPorts;

struct MainFormOptions {
    QStringList arguments;          // after the program name: switches and an optional path
    UserPorts *script = nullptr;    // nullptr: dialogs answer the questions (see WindowPorts)
    Opener *opener = nullptr;       // nullptr: the desktop
    QString programFolder;          // "": the executable's folder (or the data folder)
    SettingsStore settings;         // the user's settings unless replaced
};

class TMainForm : public QMainWindow, private RunWindowOps, private OpenHost {
    Q_OBJECT
public:
    explicit TMainForm(MainFormOptions options = {}, QWidget *parent = nullptr);
    ~TMainForm() override;

    // --- program-wide state ---
    StartupModes modes;
    QStringList knownLogFiles;
    MruList mruList;
    QStringList errorLogFiles;
    ColorProfile profile;
    QString programFolder;
    QString tempFolder;
    QString batchStyleSheetPath;
    QString configStyleSheetPath;
    bool shuttingDown = false;
    QPoint statusPointer; // the pointer over the status bar, for the graph windows' read-outs

    RunTree &tree() { return *m_tree; }
    RunTreeView *TreeView = nullptr;
    QWidget *LeftPanel = nullptr;
    QSplitter *Splitter1 = nullptr;
    QMdiArea *MdiArea = nullptr;
    QToolBar *ToolBar2 = nullptr;
    QProgressBar *UnZipProgressBar = nullptr;
    std::array<QLabel *, 4> StatusPanels{};
    TAboutBox *AboutBox = nullptr;

    QAction *action(const QString &name) const;
    UserPorts &ports();

    // --- operations other parts call ---
    void SetStatusText(const QString &text);
    void OpenDataSet(const QString &path, const QString &entry);
    TMDIChild *ActiveGraphWindow() const;
    void PickChannelColor(TViewNodeData *run, int channel);
    void SetRunChannelColor(TMDIChild *window, int channel, std::uint32_t color);
    void SaveDefaultProfile();
    // The update pass: every enabled/checked/visible rule of the actions.
    void UpdateActions();

    // --- handlers ---
    void FormShow();
    void FileOpen1Execute();
    void File1Click();
    void MRUClick(int index);
    void HelpAbout1Execute();
    void WindowCloseAll1Execute();
    void ChangeLineColor1Execute();
    void SetAsDefaultProfile1Execute();
    void Splitter1Moved();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // RunWindowOps
    TMDIChild *CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) override;
    void ShowChannel(TMDIChild *window, int channel, bool shown) override;
    void SetChannelColor(TMDIChild *window, int channel, std::uint32_t color) override;
    void LoadRun(TMDIChild *window, const QString &folder) override;
    bool DataLoaded(TMDIChild *window) override;
    void FocusWindow(TMDIChild *window) override;
    void CloseWindow(TMDIChild *window) override;
    void OpenCompareWindow(TCompareNodeData &compare) override;
    void FocusCompareWindow(TCompareForm *window) override;
    void CloseCompareWindow(TCompareForm *window) override;
    void SetCompareCaption(TCompareForm *window, const QString &caption) override;
    void ProcessEvents() override;
    // OpenHost
    void SetTreeEnabled(bool enabled) override;
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void RepaintStatusBar() override;

    void buildActions();
    void connectPages();
    void tileWindows(Qt::Orientation orientation);
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void connectTree();
    void applyModeVisibility();
    void subWindowActivated(QMdiSubWindow *window);
    // Runs a handler; an error that escapes it is shown, and the program goes on.
    template <typename F> void guarded(F &&f);
    void treeCurrentChanged(const QModelIndex &current);
    void syncTreeSelection();
    QString pathArgument() const;

    MainFormOptions m_options;
    std::unique_ptr<WindowPorts> m_ports;
    std::unique_ptr<Opener> m_ownOpener;
    Opener *m_opener = nullptr;
    std::unique_ptr<RunTree> m_tree;
    std::unique_ptr<PageCommands> m_pages;
    std::map<QString, QAction *> m_actions;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_errorLogsMenu = nullptr;
    QMenu *m_automationMenu = nullptr;
    QAction *m_mruSeparator = nullptr;
    std::array<QAction *, MruList::kMaxEntries> m_mruActions{};
    std::map<TMDIChild *, std::unique_ptr<RunWindowHost>> m_hosts;
    QPointer<QMdiSubWindow> m_activeSub;
    bool m_syncingTree = false;
    bool m_shown = false;
    bool m_opening = false;
};

} // namespace runscope
