// The main window's building: the frame's panes, the status bar, the remote commands, and
// the actions and page commands connected to their handlers.
#include "mainform.h"

#include "aboutbox.h"
#include "app/programfiles.h"
#include "app/remoteretrieval.h"
#include "app/shellfolders.h"
#include "app/treenavigation.h"
#include "base/guarded.h"
#include "commandicons.h"
#include "graph/widgets/mdichild.h"
#include "logdata/logfilenames.h"
#include "mdiwindows.h"
#include "openingcommands.h"
#include "profilecommands.h"
#include "remote/passwordvault.h"
#include "remotewindowui.h"
#include "runtreeview.h"
#include "statusprogress.h"
#include "views/pagecommands.h"
#include "widgetseams.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace runscope {

// Every action and page handler runs through here, so m_ports must already exist when any of them
// can fire.
template <typename F> void TMainForm::guarded(F &&handler)
{
    RunGuarded(*m_ports, std::forward<F>(handler));
}

// ---------------------------------------------------------------- building

void TMainForm::buildFrame()
{
    // 793 is the sum of the splitter's two starting sizes set below (200 for the tree and 593 for
    // the MDI area).
    resize(793, 544);
    setAcceptDrops(true);
    // Each pane is parented to the frame, and the splitter later takes over the tree panel and the
    // MDI area.
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto *leftLayout = new QVBoxLayout(LeftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeView = new RunTreeView(LeftPanel);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    leftLayout->addWidget(TreeView);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(LeftPanel);
    Splitter1->addWidget(MdiArea);
    // Index 1 is the MDI area, so when the frame resizes the extra width goes to the graph windows
    // and the tree panel keeps its width.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 593});
    Splitter1->setOpaqueResize(false); // draws a line while dragging
    setCentralWidget(Splitter1);
    // The lambda uses m_profileCommands when the user drags, so that object must exist before the
    // splitter can be moved; the tree panel's new width is what gets passed on.
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { m_profileCommands->Splitter1Moved(LeftPanel->width()); });
}

void TMainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setMouseTracking(true);
    // Entry 0 is never read: panel 0 stretches with factor 1 instead of taking a fixed width.
    const int widths[4] = {0, 120, 120, 100};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        // Panel 0 fills the left side for status text, and panels 1 to 3 sit at the right with
        // fixed widths.
        if (i == 0) {
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bar->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(widths[i]);
            bar->addPermanentWidget(panel);
        }
        StatusPanels[static_cast<std::size_t>(i)] = panel;
    }
    // Text that the ports report ends up in panel 0.
    m_ports->setStatusPanel(StatusPanels[0]);
    // The bar is a child of panel 3 rather than a status-bar item, and its 100 by 17 rectangle at
    // y = 1 matches that panel's fixed width of 100.
    UnZipProgressBar = new QProgressBar(StatusPanels[3]);
    UnZipProgressBar->setObjectName(QStringLiteral("UnZipProgressBar"));
    UnZipProgressBar->setGeometry(0, 1, 100, 17);
    UnZipProgressBar->setTextVisible(false);
    UnZipProgressBar->setValue(0);
    // It starts hidden; StatusProgress receives it together with the progress bar.
    CancelDownloadButton = new QToolButton(bar);
    CancelDownloadButton->setObjectName(QStringLiteral("CancelDownloadButton"));
    CancelDownloadButton->setText(QStringLiteral("Cancel"));
    CancelDownloadButton->setToolTip(QStringLiteral("Cancel the download"));
    bar->addPermanentWidget(CancelDownloadButton);
    CancelDownloadButton->hide();
    m_statusProgress = new StatusProgress(UnZipProgressBar, CancelDownloadButton, this);
}

// The remote commands: the connection settings and remote dialogs (made now, as the
// program makes them at start), the keychain, and the recently-used list's remote entries.
void TMainForm::buildRemote()
{
    // This needs m_statusProgress, so buildStatusBar must run before buildRemote.
    m_remoteUi = new WindowRemoteUi(this, m_statusProgress);
    // With the keychain off, m_vault stays empty and the environment below gets nullptr as its
    // vault.
    if (m_options.useKeychain)
        m_vault = SystemPasswordVault();
    // A remoteUi passed in the options replaces the window's dialogs, but m_remoteUi is still made
    // because cancelDownload is wired on it below.
    RemoteUi &ui = m_options.remoteUi ? *m_options.remoteUi : *m_remoteUi;
    // Data sets that the remote commands fetch are opened through m_opening, which is dereferenced
    // only when the callback runs.
    m_remote = std::make_unique<RemoteRetrieval>(
        RemoteEnvironment{m_options.settings,
                          m_vault.get(),
                          *m_ports,
                          ui,
                          m_tempFolder,
                          [this](const QString &path, const QString &entry) { m_opening->OpenDataSet(path, entry); },
                          {},
                          {}});
    m_remoteUi->cancelDownload = [this] { m_remote->CancelDownload(); };
    // This dereferences m_opening at once, so the opening commands must be built before
    // buildRemote.
    m_opening->reopenRemote = [this](const QString &entry) { m_remote->ReopenRemoteEntry(entry); };
}

void TMainForm::connectActions()
{
    // Each handler is copied into the connection and wrapped in guarded when the action is
    // triggered.
    const auto on = [this](Act act, auto handler) {
        m_actions.onTriggered(act, this, [this, handler] { guarded(handler); });
    };
    // The lambdas below reach the MdiWindows object through w, so m_windows must be set before
    // connectActions runs.
    MdiWindows &w = *m_windows;
    on(Act::FileOpen1, [this] { m_opening->FileOpen1Execute(); });
    on(Act::FileOpenRemote1, [this] { m_remote->OpenRemoteRun(QStringLiteral("cust")); });
    on(Act::FindRuns, [this] { showFindRuns(); });
    on(Act::FileOpenInternal1, [this] { m_remote->OpenRemoteRun(QStringLiteral("internal")); });
    on(Act::FileOpenInternal2, [this] { m_remote->OpenRemoteRun(QStringLiteral("internal-sj")); });
    on(Act::FileClose1, [&w] { w.CloseActive(); });
    on(Act::FileExit1, [this] { close(); });
    on(Act::EditDelete1, [this] { m_navigation->EditDelete1Execute(); });
    on(Act::EditDeleteAll, [this] { m_navigation->EditDeleteAllExecute(); });
    on(Act::CopyGraph, [&w] { w.CopyActive(); });
    on(Act::FilePrint, [&w] { w.PrintActive(); });
    on(Act::FilePrintAll, [&w] { w.PrintAll(); });
    on(Act::FileSavePicture, [&w] { w.SavePictureActive(); });
    on(Act::FileExportVisibleData, [&w] { w.ExportVisibleDataActive(); });
    on(Act::ExportTicketReport, [&w] { w.ExportTicketReportActive(); });
    on(Act::ClearAnnotations, [&w] { w.ClearAnnotationsActive(); });
    on(Act::CompareGraphs1, [this] { CompareGraphs1Execute(); });
    // The scale commands do nothing when the active window is a compare window or when no window
    // is active.
    on(Act::Scale1to1, [&w] {
        if (TMDIChild *g = w.ActiveGraphWindow())
            g->ScaleOneToOne();
    });
    on(Act::ScaleToFit, [&w] {
        if (TMDIChild *g = w.ActiveGraphWindow())
            g->ScaleToFitWindow();
    });
    on(Act::ScaleToMax, [&w] {
        if (TMDIChild *g = w.ActiveGraphWindow())
            g->ScaleToMaxY();
    });
    on(Act::ChangeLineColor1, [this] { m_profileCommands->ChangeLineColor1Execute(); });
    // The three pointer modes exclude each other.
    on(Act::ApplyCoordinate1, [this] {
        // Only the other two modes are cleared here; the triggered action keeps whatever checked
        // state Qt has just toggled it to.
        m_actions[Act::TotalFlow1]->setChecked(false);
        m_actions[Act::ChangeLineColor1]->setChecked(false);
    });
    on(Act::TotalFlow1, [this] {
        m_actions[Act::ApplyCoordinate1]->setChecked(false);
        m_actions[Act::ChangeLineColor1]->setChecked(false);
    });
    on(Act::SetAsDefaultProfile1, [this] { m_profileCommands->SetAsDefaultProfile1Execute(); });
    on(Act::WindowCascade1, [&w] { w.Cascade(); });
    on(Act::WindowTileHorizontal1, [&w] { w.Tile(Qt::Horizontal); });
    on(Act::WindowTileVertical1, [&w] { w.Tile(Qt::Vertical); });
    on(Act::WindowMinimizeAll1, [&w] { w.MinimizeAll(); });
    on(Act::WindowArrangeAll1, [&w] { w.ArrangeAll(); });
    on(Act::WindowCloseAll1, [&w] { w.CloseAll(); });
    // The demo archive's path is passed both as the path and as the entry.
    on(Act::HelpOpenDemo, [this] { m_opening->OpenDataSet(m_demoArchive, m_demoArchive); });
    on(Act::HelpAbout1, [this] { HelpAbout1Execute(); });
}

void TMainForm::connectPages()
{
    // The folder, opener and ports are copied into the environment now, so they must be set before
    // connectPages.
    PageEnvironment env;
    env.tempFolder = m_tempFolder;
    env.opener = m_opener;
    env.ports = m_ports.get();
    PageSources sources;
    // The sources are lambdas that run when a page opens, so they read the tree and active window
    // of that moment; the folder is "" when the active window has no run.
    sources.activeRunFolder = [this] {
        const TViewNodeData *run = m_navigation->RunOfWindow(m_windows->activeWindow());
        return run ? run->folder : QString();
    };
    sources.listedRunFolders = [this] {
        QStringList folders;
        for (const TViewNodeData *run : m_treeModel->runs())
            folders << run->folder;
        return folders;
    };
    // rowCount() with no parent counts top-level rows only.
    sources.treeHasNodes = [this] { return m_treeModel->rowCount() > 0; };
    PageModes pageModes;
    // The modes are copied once, so later changes to m_modes do not reach the page commands.
    pageModes.expertMode = m_modes.expertMode;
    pageModes.internalMode = m_modes.internalMode;
    pageModes.debugMode = m_modes.debugMode;
    m_pages = std::make_unique<PageCommands>(env, sources, pageModes, m_programFolder,
                                             StyleSheetPaths{m_batchStyleSheetPath, m_configStyleSheetPath});
    // The member-function pointer is called on m_pages when the action fires, not when it is
    // connected.
    const auto on = [this](Act act, void (PageCommands::*handler)()) {
        m_actions.onTriggered(act, this, [this, handler] { guarded([&] { (m_pages.get()->*handler)(); }); });
    };
    on(Act::ViewCommands1, &PageCommands::ViewCommands1Execute);
    on(Act::ViewErrorLogs1, &PageCommands::ViewErrorLogs1Execute);
    on(Act::ViewLast3ErrorLogs1, &PageCommands::ViewLast3ErrorLogs1Execute);
    on(Act::ViewMethodParameters, &PageCommands::ViewMethodParametersExecute);
    on(Act::ViewDeviceConfiguration1, &PageCommands::ViewDeviceConfiguration1Execute);
    on(Act::CreateSummeryReport1, &PageCommands::CreateSummeryReport1Execute);
    on(Act::CreateFlushAirReport1, &PageCommands::CreateFlushAirReport1Execute);
    // The page at the job or error entry of the time the window points at.
    const auto here = [this](auto open) {
        m_actions.onTriggered(open.first, this, [this, open] {
            guarded([&] {
                if (TMDIChild *g = m_windows->ActiveGraphWindow(); g && g->dataLoaded()) {
                    const GraphCanvas &c = g->canvas();
                    open.second(PageTargetsAt(c.run(), c.events(), g->HereSeconds()));
                }
            });
        });
    };
    // The command-log page uses the job of the targets, and the error-log page uses the entry.
    here(std::pair{Act::OpenCommandLogHere, [this](const PageTargets &t) { m_pages->OpenCommandLogHere(t.job); }});
    here(std::pair{Act::OpenErrorLogHere, [this](const PageTargets &t) { m_pages->OpenErrorLogHere(t.entry); }});
    // This is the list of context actions for graph windows, in menu order.
    m_windows->SetGraphContextActions({m_actions[Act::OpenCommandLogHere], m_actions[Act::OpenErrorLogHere], nullptr,
                                       m_actions[Act::ExportTicketReport], m_actions[Act::ClearAnnotations]});
}

void TMainForm::applyModeVisibility()
{
    // Expert mode shows remote opening, the error-logs menu and total flow; internal mode shows
    // the internal opens and the summary report; debug mode shows the automation menu.
    m_actions[Act::FileOpenRemote1]->setVisible(m_modes.expertMode);
    m_menus.errorLogs->menuAction()->setVisible(m_modes.expertMode);
    m_actions[Act::TotalFlow1]->setVisible(m_modes.expertMode);
    m_actions[Act::FileOpenInternal1]->setVisible(m_modes.internalMode);
    m_actions[Act::FileOpenInternal2]->setVisible(m_modes.internalMode);
    m_actions[Act::CreateSummeryReport1]->setVisible(m_modes.internalMode);
    m_menus.automation->menuAction()->setVisible(m_modes.debugMode);
}

} // namespace runscope
