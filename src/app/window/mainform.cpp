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

namespace {
constexpr auto kPlacementKey = "WindowPlacement";
} // namespace

template <typename F> void TMainForm::guarded(F &&handler)
{
    RunGuarded(*m_ports, std::forward<F>(handler));
}

TMainForm::TMainForm(MainFormOptions options, QWidget *parent)
    : QMainWindow(parent), m_options(std::move(options)), m_actions(this)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowIcon(ProgramIcon());
    // 1. the program's folder; the open dialog starts there
    m_programFolder = m_options.programFolder.isEmpty() ? ProgramFolder() : m_options.programFolder;
    m_ports = std::make_unique<WindowPorts>(this, m_options.script);
    m_ports->setInitialFolder(m_programFolder);
    if (m_options.opener) {
        m_opener = m_options.opener;
    } else {
        m_ownOpener = std::make_unique<DesktopOpener>(m_ports.get());
        m_opener = m_ownOpener.get();
    }
    // 2. numbers use "." whatever the locale
    QLocale::setDefault(QLocale::c());
    // 3. switches
    m_modes = StartupModes::FromArguments(m_options.arguments);
    // 4. known log files
    m_knownLogFiles = KnownLogFiles(m_modes.expertMode);
    m_treeModel = std::make_unique<RunTreeModel>(m_modes, m_profile);
    m_navigation = std::make_unique<RunTreeNavigation>(*m_treeModel);
    buildFrame();
    buildStatusBar();

    RunWindowContext windowContext{*m_navigation,
                                   *m_ports,
                                   m_modes,
                                   m_keys,
                                   [this] { return m_actions[Act::ApplyCoordinate1]->isChecked(); },
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {},
                                   {}};
    windowContext.areaMode = [this] { return m_actions[Act::TotalFlow1]->isChecked(); };
    windowContext.colorPickMode = [this] { return m_actions[Act::ChangeLineColor1]->isChecked(); };
    windowContext.endAreaMode = [this] { m_actions[Act::TotalFlow1]->setChecked(false); };
    windowContext.setReadout = [this](int panel, const QString &text) {
        if (panel == 1 || panel == 2)
            StatusPanels[std::size_t(panel)]->setText(text);
    };
    windowContext.panAllWindows = [this](int dx, int dy) { PanAllWindows(dx, dy); };
    windowContext.pickChannelColor = [this](TViewNodeData *run, int channel) {
        m_profileCommands->PickChannelColor(run, channel);
    };
    m_windows = new MdiWindows(MdiArea, std::move(windowContext), this);
    m_windows->SetSettings(m_options.settings);
    m_navigation->setWindowOps(&m_windows->workspace());
    if (m_options.printService)
        m_windows->SetPrintService(m_options.printService);
    m_menus = m_actions.buildMenus(menuBar());
    connect(m_menus.window, &QMenu::aboutToShow, this, [this] { m_windows->FillWindowList(m_menus.window); });
    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setFixedHeight(30);
    ToolBar2->setMovable(false);
    m_actions.buildToolBar(ToolBar2);

    m_profileCommands = std::make_unique<ProfileCommands>(m_actions, *m_windows, *m_navigation, *m_ports,
                                                          m_options.settings, m_profile);
    TreeView->bind(*m_navigation, m_keys, *m_ports);
    // Del and Ctrl+Del remove tree entries only while the tree has the focus: in a graph
    // window they would take the whole run with its labels without a question.
    m_actions.keyOnlyIn(Act::EditDelete1, TreeView);
    m_actions.keyOnlyIn(Act::EditDeleteAll, TreeView);
    connectActions();

    // 5. profile (and the tree panel's width)
    m_profile = ColorProfile::Defaults();
    const ProfileLoad loaded = LoadProfile(m_options.settings, m_profile);
    for (const QString &problem : loaded.problems)
        m_ports->message(problem);
    if (const auto width = loaded.splitterPosition)
        Splitter1->setSizes({*width, std::max(100, 793 - *width)});
    m_treeModel->Repaint();
    // 6. recently-used list
    m_mruList.LoadMruList(m_options.settings, m_modes.expertMode);
    // 7. and 10. mode-dependent entries
    applyModeVisibility();
    // 8. temporary folder, one of this running copy's own; 9. the style sheets, read where
    // they were shipped (a copy in the temporary folder could be replaced by an archive's
    // member of the same name)
    const TempFolderSetup temp = PrepareTempFolder(m_programFolder);
    m_session = std::make_unique<SessionFolder>(temp.tempFolder);
    m_tempFolder = m_session->path().isEmpty() ? temp.tempFolder : m_session->path();
    const QString dataFolder = m_options.dataFolder.isEmpty() ? ProgramDataFolder() : m_options.dataFolder;
    const StyleSheetPaths sheets = findStyleSheets(dataFolder);
    m_batchStyleSheetPath = sheets.batch;
    m_configStyleSheetPath = sheets.config;
    m_demoArchive = DemoArchivePath(dataFolder);
    m_actions[Act::HelpOpenDemo]->setVisible(!m_demoArchive.isEmpty());

    OpeningContext opening{*m_navigation, m_mruList, m_knownLogFiles, m_modes,          m_tempFolder,
                           *m_ports,      m_keys,    TreeView,        m_statusProgress, statusBar()};
    opening.limits = ReadUnzipLimits(m_options.settings);
    m_opening = new OpeningCommands(std::move(opening), this, m_menus.file, m_menus.mruPlace, m_menus.mruEnd);
    m_opening->showListedRun = [this](TreeNode *node) {
        TreeView->ShowCurrent(node);
        TreeView->setFocus(Qt::OtherFocusReason);
    };
    buildRemote();

    restoreWindowPlacement();
    connectPages();
    AboutBox = new TAboutBox(*m_opener, *m_ports, this);
    qApp->installEventFilter(this);
    // The update rules read the active child, the tree and the window count: they run once
    // after each change of these, when the operation that changed them has ended (a window
    // is activated before its run record knows it; the run's node is marked after).
    connect(m_windows, &MdiWindows::activeChanged, this, &TMainForm::scheduleUpdate);
    connect(m_windows, &MdiWindows::countChanged, this, &TMainForm::scheduleUpdate);
    connect(m_treeModel.get(), &RunTreeModel::selectionMoved, this, &TMainForm::scheduleUpdate);
    connect(m_treeModel.get(), &QAbstractItemModel::dataChanged, this, &TMainForm::scheduleUpdate); // activation marks
    connect(m_treeModel.get(), &QAbstractItemModel::rowsInserted, this, &TMainForm::scheduleUpdate);
    connect(m_treeModel.get(), &QAbstractItemModel::rowsRemoved, this, &TMainForm::scheduleUpdate);
    UpdateActions();
    SetStatusText(QStringLiteral("Ready."));
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    m_opening->Shutdown();
    m_navigation->BeginShutdown();
    // Windows still open (a frame destroyed without closing) go before the tree they report to.
    delete m_windows;
    m_windows = nullptr;
}

RunTreeModel &TMainForm::treeModel() const
{
    return *m_treeModel;
}
UserPorts &TMainForm::ports()
{
    return *m_ports;
}
TMDIChild *TMainForm::ActiveGraphWindow() const
{
    return m_windows ? m_windows->ActiveGraphWindow() : nullptr;
}
void TMainForm::SetStatusText(const QString &text)
{
    m_ports->setStatusText(text);
}

void TMainForm::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] { UpdateActions(); });
}

void TMainForm::UpdateActions()
{
    m_updatePending = false;
    if (!m_windows)
        return;
    ActionState state;
    state.activeChild = m_windows->hasActiveChild();
    state.activeGraph = m_windows->ActiveGraphWindow() != nullptr;
    state.anyChild = m_windows->hasChildren();
    state.treeSelection = m_navigation->EditDelete1Update();
    state.custom = [this](Act act) {
        if (act == Act::CompareGraphs1)
            return CompareGraphs1Update();
        if (!m_pages)
            return true;
        switch (act) {
        case Act::ViewCommands1:
            return m_pages->ViewCommands1Update();
        case Act::ViewErrorLogs1:
            return m_pages->ViewErrorLogs1Update();
        case Act::ViewLast3ErrorLogs1:
            return m_pages->ViewLast3ErrorLogs1Update();
        case Act::ViewMethodParameters:
            return m_pages->ViewMethodParametersUpdate();
        case Act::ViewDeviceConfiguration1:
            return m_pages->ViewDeviceConfiguration1Update();
        case Act::CreateSummeryReport1:
            return m_pages->CreateSummeryReport1Update();
        case Act::CreateFlushAirReport1:
            return m_pages->CreateFlushAirReport1Update();
        default:
            return true;
        }
    };
    m_actions.update(state);
}

// ---------------------------------------------------------------- frame

bool TMainForm::event(QEvent *event)
{
    // Hints go to the status panel, right-justified like every status text, rather than
    // over the panels as the toolkit shows them.
    if (event->type() == QEvent::StatusTip) {
        m_ports->showHint(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainForm::FormShow()
{
    const QString fileVersion = VerInfo::FileVersion();
    AboutBox->Version->setText(VerInfo::VersionLabel(fileVersion));
    const QString modeText = m_modes.ModeText();
    AboutBox->Mode->setText(modeText);
    setWindowTitle(VerInfo::Caption(fileVersion, modeText));
    for (const QString &path : OpeningCommands::PathArguments(m_options.arguments)) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QTimer::singleShot(0, this, [this, absolute] { guarded([&] { m_opening->OpenDataSet(absolute, absolute); }); });
    }
}

void TMainForm::HelpAbout1Execute()
{
    AboutBox->exec();
}

void TMainForm::CompareGraphs1Execute()
{
    if (CompareGraphs1Update())
        m_navigation->CompareGraphs1Execute(m_windows->GraphWindowRuns());
}

bool TMainForm::CompareGraphs1Update() const
{
    return m_windows && m_windows->GraphWindowCount() >= 2;
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (OpeningCommands::AcceptsDrop(event->mimeData()))
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    m_opening->OpenDropped(event->mimeData());
    event->acceptProposedAction();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == statusBar() && event->type() == QEvent::MouseMove)
        m_statusPointer = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::MouseButtonDblClick && watched->isWidgetType() &&
        (watched == statusBar() || statusBar()->isAncestorOf(static_cast<QWidget *>(watched)))) {
        const QPoint at = static_cast<QWidget *>(watched)->mapTo(
            statusBar(), static_cast<QMouseEvent *>(event)->position().toPoint());
        m_statusPointer = at;
        StatusBarDblClick();
        return true;
    }
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        ForwardWheel(static_cast<QWidget *>(watched), static_cast<QWheelEvent *>(event)))
        return true;
    // Key preview: the frame records the modifiers of every key event in its windows.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        m_keys.ctrl = static_cast<QKeyEvent *>(event)->modifiers().testFlag(Qt::ControlModifier);
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        TabBetweenTreeAndWindow(static_cast<QWidget *>(watched), *static_cast<QKeyEvent *>(event)))
        return true;
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        // Ctrl+F4 closes the active child window ("&Close" shows the key).
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                guarded([this] { m_windows->CloseActive(); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Tab and Shift+Tab lead from a child window back to the tree, and from the tree to the
// active child window (Ctrl+Tab stays the frame's way between child windows).
bool TMainForm::TabBetweenTreeAndWindow(QWidget *watched, const QKeyEvent &key)
{
    if ((key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) ||
        (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    if (MdiArea->isAncestorOf(watched)) {
        TreeView->setFocus(key.key() == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (watched == TreeView && m_windows->hasActiveChild()) {
        m_windows->FocusWindow(m_windows->activeWindow());
        return true;
    }
    return false;
}

void TMainForm::StatusBarDblClick()
{
    TMDIChild *w = ActiveGraphWindow();
    if (!w)
        return;
    const int x = m_statusPointer.x();
    const auto within = [x](const QLabel *panel) {
        return x >= panel->geometry().left() && x <= panel->geometry().right();
    };
    guarded([&] {
        if (within(StatusPanels[1]))
            w->pointer().ZoomLevelDialog(ZoomAxis::Time);
        else if (within(StatusPanels[2]))
            w->pointer().ZoomLevelDialog(ZoomAxis::Value);
    });
}

void TMainForm::PanAllWindows(int dx, int dy)
{
    for (TMDIChild *w : m_windows->graphWindows()) {
        w->pointer().PanBy(dx, dy);
        w->RequestRedraw(RedrawRequest::All().Now());
    }
}

bool TMainForm::ForwardWheel(QWidget *watched, QWheelEvent *event)
{
    // The wheel anywhere right of the run tree zooms the active graph window; over the
    // window itself the window's own handler takes it.
    TMDIChild *w = ActiveGraphWindow();
    if (!w || watched->window() != this || w->isAncestorOf(watched) || watched == w)
        return false;
    const QPoint at = mapFromGlobal(event->globalPosition().toPoint());
    if (at.x() <= LeftPanel->mapTo(this, QPoint(LeftPanel->width(), 0)).x())
        return false;
    return w->FormMouseWheel(WheelDeltaOf(*event), event->modifiers());
}

// The frame comes back where the user left it: size, position and maximized state. Not
// part of the colour profile; a value that is no placement is ignored.
void TMainForm::restoreWindowPlacement()
{
    const QByteArray placement = m_options.settings.open()->value(QLatin1String(kPlacementKey)).toByteArray();
    if (!placement.isEmpty())
        restoreGeometry(placement);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // A remote command waits on a worker thread: it is ended first, the window stays.
    if (m_remote && (m_remote->running() || (m_remoteUi && m_remoteUi->working()))) {
        m_remote->CancelDownload();
        event->ignore();
        return;
    }
    m_opening->Shutdown(); // an archive being unzipped: cancelled, its work ended
    m_options.settings.open()->setValue(QLatin1String(kPlacementKey), saveGeometry());
    m_navigation->BeginShutdown();
    m_mruList.SaveMruList(m_options.settings);
    m_navigation->CloseAllTreeWindows();
    QCoreApplication::processEvents();
    m_windows->CloseAll();
    QCoreApplication::processEvents();
    m_treeModel->ReleaseRecords();
    SetStatusText(QStringLiteral("Deleting temporary files, please wait..."));
    statusBar()->repaint();
    if (m_session->path().isEmpty())
        DeleteFolderTree(m_tempFolder);
    m_session.reset(); // this copy's folder, and "temp" itself when no other copy runs
    event->accept();
}

} // namespace runscope
