#include "mainform.h"

#include "aboutbox.h"
#include "logfilenames.h"
#include "mdichild.h"
#include "pagecommands.h"
#include "runtreeview.h"
#include "runwindowhost.h"
#include "shellfolders.h"
#include "treeimages.h"
#include "widgetseams.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>

namespace runscope {

namespace {

struct ActionEntry {
    const char *name;
    const char *caption;
    const char *shortcut; // "" for none
    const char *hint;
};

const ActionEntry kActions[] = {
    {"FileOpen1", "&Open", "Ctrl+O", "Open log files"},
    {"FileOpenInternal1", "Open Internal...", "Ctrl+I", "Open a log archive of the internal server"},
    {"FileOpenInternal2", "Open Internal SJ...", "", "Open a log archive of the internal SJ server"},
    {"FileOpenRemote1", "Open Remote...", "Ctrl+R", "Open a log archive of the remote-support server"},
    {"FileClose1", "&Close", "", "Close the active window"},
    {"FilePrint", "Print...", "Ctrl+P", "Print..."},
    {"FilePrintAll", "Print All...", "", "Print all graph windows"},
    {"FileExit1", "E&xit", "", "Exit the program"},
    {"CopyGraph", "&Copy Graph", "Ctrl+C", "Copy the graph to the clipboard"},
    {"EditDelete1", "&Remove", "Del", "Remove the selected entry"},
    {"EditDeleteAll", "Remove &All", "Ctrl+Del", "Remove all entries"},
    {"Scale1to1", "&Scale 1 to 1", "Ctrl+T", "Scale 1 to 1"},
    {"ScaleToFit", "Scale To Fit Window", "Ctrl+F", "Scale To Fit Window"},
    {"ScaleToMax", "Scale To Max Y", "Ctrl+M", "Scale To Max Y"},
    // Shares Ctrl+O with "&Open" in the menu text; the key itself opens files.
    {"CompareGraphs1", "Compare", "", "Compare the selected runs"},
    {"ApplyCoordinate1", "Apply Coordinates", "", "Pin labels to points"},
    {"ChangeLineColor1", "Change Line Color", "", "Change the Color of Nearest Line"},
    {"TotalFlow1", "Calculate area", "", "Calculate the area under a line"},
    {"SetAsDefaultProfile1", "Set As Default Profile", "", "Make the colours of this window the default profile"},
    {"ViewCommands1", "Command Log...", "", "Show the command log"},
    {"ViewMethodParameters", "Method Parameters...", "", "View Method Parameters"},
    {"ViewDeviceConfiguration1", "Device Configuration...", "", "Show the device configuration"},
    {"ViewLast3ErrorLogs1", "Lastest three...", "", "Show the latest three error logs"},
    {"ViewErrorLogs1", "All...", "", "Show all error logs"},
    {"CreateSummeryReport1", "Create &Summary Report...", "Ctrl+S", "Create a summary report of the listed runs"},
    {"CreateFlushAirReport1", "Create FlushAir Report", "", "Create the flush-air report"},
    {"WindowCascade1", "&Cascade", "", "Cascade"},
    {"WindowTileHorizontal1", "Tile &Horizontally", "", "Tile Horizontally"},
    {"WindowTileVertical1", "Tile &Vertically", "", "Tile Vertically"},
    {"WindowMinimizeAll1", "&Minimize All", "", "Minimize All"},
    {"WindowArrangeAll1", "&Arrange All", "", "Arrange All"},
    {"WindowCloseAll1", "Close All", "", "Close all windows"},
    {"HelpAbout1", "&About...", "", "About Runscope"},
};

QString latin(const char *s) { return QString::fromLatin1(s); }

} // namespace

template <typename F> void TMainForm::guarded(F &&f)
{
    try {
        f();
    } catch (const std::exception &e) {
        m_ports->message(QString::fromLocal8Bit(e.what()));
    }
}

TMainForm::TMainForm(MainFormOptions options, QWidget *parent) : QMainWindow(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("MainForm"));
    // 1. the program's folder; the open dialog starts there
    programFolder = m_options.programFolder.isEmpty() ? ProgramFolder() : m_options.programFolder;
    m_ports = std::make_unique<WindowPorts>(this, m_options.script);
    m_ports->setInitialFolder(programFolder);
    if (m_options.opener) {
        m_opener = m_options.opener;
    } else {
        m_ownOpener = std::make_unique<DesktopOpener>();
        m_opener = m_ownOpener.get();
    }
    // 2. numbers use "." whatever the locale
    QLocale::setDefault(QLocale::c());
    // 3. switches
    modes = StartupModes::FromArguments(m_options.arguments);
    // 4. known log files
    knownLogFiles = KnownLogFiles(modes.expertMode);

    m_tree = std::make_unique<RunTree>(modes, profile);
    m_tree->setWindowOps(this);

    resize(793, 544);
    setAcceptDrops(true);
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MdiArea"));
    LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    auto *leftLayout = new QVBoxLayout(LeftPanel);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    TreeView = new RunTreeView(LeftPanel);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setModel(m_tree.get());
    leftLayout->addWidget(TreeView);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(LeftPanel);
    Splitter1->addWidget(MdiArea);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({200, 593});
    Splitter1->setOpaqueResize(false); // draws a line while dragging
    setCentralWidget(Splitter1);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { Splitter1Moved(); });
    buildActions();
    buildMenus();
    buildToolBar();
    buildStatusBar();
    connectTree();

    // 5. profile (and the tree panel's width)
    profile = ColorProfile::Defaults();
    if (const auto width = LoadProfile(m_options.settings, profile))
        Splitter1->setSizes({*width, std::max(100, 793 - *width)});
    m_tree->Repaint();
    // 6. recently-used list
    mruList.LoadMruList(m_options.settings, modes.expertMode);
    // 7. and 10. mode-dependent entries
    applyModeVisibility();
    // 8. and 9. temporary folder and the style-sheet copies
    const TempFolderSetup temp = PrepareTempFolder(programFolder);
    tempFolder = temp.tempFolder;
    batchStyleSheetPath = temp.batchStyleSheetPath;
    configStyleSheetPath = temp.configStyleSheetPath;

    connectPages();
    AboutBox = new TAboutBox(*m_opener, *m_ports, this);
    connect(MdiArea, &QMdiArea::subWindowActivated, this, &TMainForm::subWindowActivated);
    qApp->installEventFilter(this);
    auto *idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &TMainForm::UpdateActions);
    idle->start(250);
    UpdateActions();
    SetStatusText(QStringLiteral("Ready."));
}

void TMainForm::connectPages()
{
    PageEnvironment env;
    env.tempFolder = tempFolder;
    env.opener = m_opener;
    env.ports = m_ports.get();
    PageSources sources;
    sources.activeRunFolder = [this] {
        const TViewNodeData *run = m_tree->RunOfWindow(ActiveGraphWindow());
        return run ? run->folder : QString();
    };
    sources.listedRunFolders = [this] {
        QStringList folders;
        for (const auto &folder : m_tree->topLevel())
            for (const auto &run : folder->children)
                if (run->kind() == nkRun)
                    folders << run->record<TViewNodeData>()->folder;
        return folders;
    };
    sources.treeHasNodes = [this] { return m_tree->rowCount() > 0; };
    PageModes pageModes;
    pageModes.expertMode = modes.expertMode;
    pageModes.internalMode = modes.internalMode;
    pageModes.debugMode = modes.debugMode;
    m_pages = std::make_unique<PageCommands>(env, sources, pageModes, programFolder,
                                             StyleSheetCopies{batchStyleSheetPath, configStyleSheetPath});
    const auto on = [this](const char *name, void (PageCommands::*handler)()) {
        connect(action(latin(name)), &QAction::triggered, this, [this, handler] { guarded([&] { (m_pages.get()->*handler)(); }); });
    };
    on("ViewCommands1", &PageCommands::ViewCommands1Execute);
    on("ViewErrorLogs1", &PageCommands::ViewErrorLogs1Execute);
    on("ViewLast3ErrorLogs1", &PageCommands::ViewLast3ErrorLogs1Execute);
    on("ViewMethodParameters", &PageCommands::ViewMethodParametersExecute);
    on("ViewDeviceConfiguration1", &PageCommands::ViewDeviceConfiguration1Execute);
    on("CreateSummeryReport1", &PageCommands::CreateSummeryReport1Execute);
    on("CreateFlushAirReport1", &PageCommands::CreateFlushAirReport1Execute);
}

void TMainForm::tileWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *s : MdiArea->subWindowList())
        if (!s->isMinimized())
            shown << s;
    if (shown.isEmpty())
        return;
    const QRect area = MdiArea->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        if (orientation == Qt::Horizontal) { // one above the other, each the full width
            const int h = area.height() / n;
            shown[i]->setGeometry(0, i * h, area.width(), h);
        } else { // side by side, each the full height
            const int w = area.width() / n;
            shown[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    m_tree->shuttingDown = true;
    // Windows still open (a form destroyed without closing) go before the records.
    for (QMdiSubWindow *sub : MdiArea->subWindowList())
        delete sub;
}

QAction *TMainForm::action(const QString &name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- building

void TMainForm::buildActions()
{
    for (const ActionEntry &opts : kActions) {
        auto *a = new QAction(latin(opts.caption), this);
        a->setObjectName(latin(opts.name));
        if (*opts.shortcut)
            a->setShortcut(QKeySequence(latin(opts.shortcut)));
        a->setStatusTip(latin(opts.hint));
        a->setToolTip(latin(opts.hint));
        m_actions[latin(opts.name)] = a;
        addAction(a);
    }
    action(QStringLiteral("ApplyCoordinate1"))->setCheckable(true);
    action(QStringLiteral("ChangeLineColor1"))->setCheckable(true);
    action(QStringLiteral("TotalFlow1"))->setCheckable(true);
    action(QStringLiteral("FileOpen1"))->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    action(QStringLiteral("EditDelete1"))->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    action(QStringLiteral("ChangeLineColor1"))->setIcon(TreeImage(imgChannelColorDialog));
    action(QStringLiteral("CompareGraphs1"))->setIcon(TreeImage(imgCompareActive));

    const auto on = [this](const char *name, auto handler) {
        connect(action(latin(name)), &QAction::triggered, this, [this, handler] { guarded([&] { handler(); }); });
    };
    on("FileOpen1", [this] { FileOpen1Execute(); });
    on("FileClose1", [this] {
        if (QMdiSubWindow *s = MdiArea->activeSubWindow())
            s->close();
    });
    on("FileExit1", [this] { close(); });
    on("EditDelete1", [this] { m_tree->EditDelete1Execute(); });
    on("EditDeleteAll", [this] { m_tree->EditDeleteAllExecute(); });
    on("CopyGraph", [this] {
        if (QMdiSubWindow *s = MdiArea->activeSubWindow())
            if (auto *f = qobject_cast<TBaseForm *>(s->widget()))
                f->CopyToClipboard();
    });
    on("Scale1to1", [this] {
        if (TMDIChild *w = ActiveGraphWindow())
            w->ScaleOneToOne();
    });
    on("ScaleToFit", [this] {
        if (TMDIChild *w = ActiveGraphWindow())
            w->ScaleToFitWindow();
    });
    on("ScaleToMax", [this] {
        if (TMDIChild *w = ActiveGraphWindow())
            w->ScaleToMaxY();
    });
    on("ChangeLineColor1", [this] { ChangeLineColor1Execute(); });
    on("SetAsDefaultProfile1", [this] { SetAsDefaultProfile1Execute(); });
    on("WindowCascade1", [this] { MdiArea->cascadeSubWindows(); });
    on("WindowTileHorizontal1", [this] { tileWindows(Qt::Horizontal); });
    on("WindowTileVertical1", [this] { tileWindows(Qt::Vertical); });
    on("WindowMinimizeAll1", [this] {
        for (QMdiSubWindow *s : MdiArea->subWindowList())
            s->showMinimized();
    });
    on("WindowArrangeAll1", [this] { MdiArea->tileSubWindows(); });
    on("WindowCloseAll1", [this] { WindowCloseAll1Execute(); });
    on("HelpAbout1", [this] { HelpAbout1Execute(); });

    for (int i = 0; i < MruList::kMaxEntries; ++i) {
        auto *a = new QAction(this);
        a->setObjectName(QStringLiteral("MRU%1").arg(i + 1));
        a->setShortcut(QKeySequence(Qt::SHIFT | static_cast<Qt::Key>(Qt::Key_F1 + i)));
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { guarded([&] { MRUClick(i); }); });
        m_mruActions[static_cast<std::size_t>(i)] = a;
        m_actions[a->objectName()] = a;
        addAction(a);
    }
}

void TMainForm::buildMenus()
{
    const auto add = [this](QMenu *menu, const char *name) { menu->addAction(action(latin(name))); };
    m_fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    add(m_fileMenu, "FileOpen1");
    add(m_fileMenu, "FileOpenInternal1");
    add(m_fileMenu, "FileOpenInternal2");
    add(m_fileMenu, "FileOpenRemote1");
    m_fileMenu->addSeparator();
    add(m_fileMenu, "FileClose1");
    m_fileMenu->addSeparator();
    add(m_fileMenu, "FilePrint");
    add(m_fileMenu, "FilePrintAll");
    m_mruSeparator = m_fileMenu->addSeparator();
    m_mruSeparator->setObjectName(QStringLiteral("MRUSeparator"));
    m_mruSeparator->setVisible(false);
    for (QAction *a : m_mruActions)
        m_fileMenu->addAction(a);
    m_fileMenu->addSeparator();
    add(m_fileMenu, "FileExit1");
    connect(m_fileMenu, &QMenu::aboutToShow, this, &TMainForm::File1Click);

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    add(edit, "CopyGraph");
    edit->addSeparator();
    add(edit, "EditDelete1");
    add(edit, "EditDeleteAll");

    QMenu *graph = menuBar()->addMenu(QStringLiteral("&Graph"));
    add(graph, "Scale1to1");
    add(graph, "ScaleToFit");
    add(graph, "ScaleToMax");
    graph->addSeparator();
    add(graph, "CompareGraphs1");
    graph->addSeparator();
    add(graph, "ApplyCoordinate1");
    add(graph, "ChangeLineColor1");
    add(graph, "TotalFlow1");
    graph->addSeparator();
    add(graph, "SetAsDefaultProfile1");

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    add(view, "ViewCommands1");
    add(view, "ViewMethodParameters");
    add(view, "ViewDeviceConfiguration1");
    m_errorLogsMenu = view->addMenu(QStringLiteral("View Error Logs"));
    m_errorLogsMenu->setObjectName(QStringLiteral("ViewErrorLogs"));
    add(m_errorLogsMenu, "ViewLast3ErrorLogs1");
    add(m_errorLogsMenu, "ViewErrorLogs1");
    add(view, "CreateSummeryReport1");

    m_automationMenu = menuBar()->addMenu(QStringLiteral("Automation"));
    m_automationMenu->setObjectName(QStringLiteral("Automation1"));
    add(m_automationMenu, "CreateFlushAirReport1");

    QMenu *window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->setObjectName(QStringLiteral("Window1"));
    add(window, "WindowCascade1");
    add(window, "WindowTileHorizontal1");
    add(window, "WindowTileVertical1");
    add(window, "WindowMinimizeAll1");
    add(window, "WindowArrangeAll1");
    window->addSeparator();
    add(window, "WindowCloseAll1");

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    add(help, "HelpAbout1");
}

void TMainForm::buildToolBar()
{
    ToolBar2 = addToolBar(QStringLiteral("ToolBar2"));
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setFixedHeight(30);
    ToolBar2->setMovable(false);
    const auto add = [this](const char *name) { ToolBar2->addAction(action(latin(name))); };
    add("FileOpen1");
    add("FileOpenRemote1");
    ToolBar2->addSeparator();
    add("CopyGraph");
    ToolBar2->addSeparator();
    add("EditDelete1");
    ToolBar2->addSeparator();
    add("CompareGraphs1");
    ToolBar2->addSeparator();
    add("ViewMethodParameters");
    ToolBar2->addSeparator();
    add("Scale1to1");
    add("ScaleToFit");
    add("ScaleToMax");
    ToolBar2->addSeparator();
    add("ApplyCoordinate1");
    add("ChangeLineColor1");
    add("TotalFlow1");
    ToolBar2->addSeparator();
    add("WindowCascade1");
    add("WindowTileHorizontal1");
    add("WindowTileVertical1");
    ToolBar2->addSeparator();
    add("FilePrint");
}

void TMainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    bar->setMouseTracking(true);
    const int widths[4] = {0, 120, 120, 100};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        if (i == 0) {
            panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            bar->addWidget(panel, 1);
        } else {
            panel->setFixedWidth(widths[i]);
            bar->addPermanentWidget(panel);
        }
        StatusPanels[static_cast<std::size_t>(i)] = panel;
    }
    m_ports->setStatusPanel(StatusPanels[0]);
    UnZipProgressBar = new QProgressBar(StatusPanels[3]);
    UnZipProgressBar->setObjectName(QStringLiteral("UnZipProgressBar"));
    UnZipProgressBar->setGeometry(0, 1, 100, 17);
    UnZipProgressBar->setTextVisible(false);
    UnZipProgressBar->setValue(0);
}

void TMainForm::connectTree()
{
    connect(m_tree.get(), &RunTree::selectionMoved, this, [this](TreeNode *) { syncTreeSelection(); });
    connect(m_tree.get(), &RunTree::expandedChanged, this,
            [this](TreeNode *node, bool expanded) { TreeView->setExpanded(m_tree->indexOf(node), expanded); });
    connect(m_tree.get(), &RunTree::repaintRequested, this, [this] { TreeView->viewport()->update(); });
    // While rows move or go, the view's own selection changes are not the user's.
    connect(m_tree.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { m_syncingTree = true; });
    connect(m_tree.get(), &QAbstractItemModel::rowsRemoved, this, [this] { syncTreeSelection(); });
    connect(m_tree.get(), &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { m_syncingTree = true; });
    connect(m_tree.get(), &QAbstractItemModel::layoutChanged, this, [this] { syncTreeSelection(); });
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { treeCurrentChanged(current); });
    connect(TreeView, &RunTreeView::rightClicked, this,
            [this](TreeNode *node) { guarded([&] { m_tree->TreeViewRightClick(node); }); });
}

void TMainForm::syncTreeSelection()
{
    m_syncingTree = true;
    const QModelIndex index = m_tree->indexOf(m_tree->selected());
    if (index.isValid())
        TreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    else
        TreeView->selectionModel()->clear();
    m_syncingTree = false;
}

void TMainForm::treeCurrentChanged(const QModelIndex &current)
{
    if (m_syncingTree || shuttingDown)
        return;
    TreeNode *node = RunTree::nodeOf(current);
    if (node && node != m_tree->selected())
        guarded([&] { m_tree->Select(node); });
}

void TMainForm::applyModeVisibility()
{
    action(QStringLiteral("FileOpenRemote1"))->setVisible(modes.expertMode);
    m_errorLogsMenu->menuAction()->setVisible(modes.expertMode);
    action(QStringLiteral("TotalFlow1"))->setVisible(modes.expertMode);
    action(QStringLiteral("FileOpenInternal1"))->setVisible(modes.internalMode);
    action(QStringLiteral("FileOpenInternal2"))->setVisible(modes.internalMode);
    action(QStringLiteral("CreateSummeryReport1"))->setVisible(modes.internalMode);
    m_automationMenu->menuAction()->setVisible(modes.debugMode);
}

// ---------------------------------------------------------------- status

void TMainForm::SetStatusText(const QString &text) { m_ports->setStatusText(text); }
UserPorts &TMainForm::ports() { return *m_ports; }
void TMainForm::SetTreeEnabled(bool enabled) { TreeView->setEnabled(enabled); }

void TMainForm::SetProgressMax(int max) { UnZipProgressBar->setMaximum(std::max(1, max)); }
void TMainForm::SetProgress(int position) { UnZipProgressBar->setValue(position); }
void TMainForm::RepaintStatusBar() { statusBar()->repaint(); }
void TMainForm::ProcessEvents() { QCoreApplication::processEvents(); }

// ---------------------------------------------------------------- windows

TMDIChild *TMainForm::CreateRunWindow(TViewNodeData &run, int, const QString &caption)
{
    auto host = std::make_unique<RunWindowHost>(*this, run);
    auto *w = new TMDIChild(host.get());
    host->setWindow(w);
    m_hosts[w] = std::move(host);
    connect(w, &QObject::destroyed, this, [this, w] { m_hosts.erase(w); });
    w->setWindowTitle(caption);
    QMdiSubWindow *sub = MdiArea->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    w->SetShowDecorations(true);
    sub->show();
    return w;
}

void TMainForm::ShowChannel(TMDIChild *w, int channel, bool shown) { w->ShowChannel(channel, shown); }
void TMainForm::SetChannelColor(TMDIChild *w, int channel, std::uint32_t color) { w->SetChannelColor(channel, color); }
void TMainForm::LoadRun(TMDIChild *w, const QString &folder) { w->LoadRun(folder); }
bool TMainForm::DataLoaded(TMDIChild *w) { return w->dataLoaded(); }

void TMainForm::FocusWindow(TMDIChild *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        MdiArea->setActiveSubWindow(sub);
    w->setFocus();
}

void TMainForm::CloseWindow(TMDIChild *w)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

// Compare windows arrive with the compare command; until then a compare has no window.
void TMainForm::OpenCompareWindow(TCompareNodeData &) {}
void TMainForm::FocusCompareWindow(TCompareForm *) {}
void TMainForm::CloseCompareWindow(TCompareForm *) {}
void TMainForm::SetCompareCaption(TCompareForm *, const QString &) {}

TMDIChild *TMainForm::ActiveGraphWindow() const
{
    QMdiSubWindow *sub = MdiArea->activeSubWindow();
    return sub ? qobject_cast<TMDIChild *>(sub->widget()) : nullptr;
}

void TMainForm::subWindowActivated(QMdiSubWindow *window)
{
    if (shuttingDown || window == m_activeSub)
        return;
    if (m_activeSub)
        if (auto *old = qobject_cast<TMDIChild *>(m_activeSub->widget()))
            guarded([&] { old->ActivationChanged(false); });
    m_activeSub = window;
    if (window)
        if (auto *now = qobject_cast<TMDIChild *>(window->widget()))
            guarded([&] { now->ActivationChanged(true); });
    UpdateActions();
}

// ---------------------------------------------------------------- opening

void TMainForm::OpenDataSet(const QString &path, const QString &entry)
{
    // Extraction lets window messages run; a second opening (a menu entry, a drop) waits
    // for none and is not started meanwhile.
    if (m_opening)
        return;
    m_opening = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_opening};
    DataSetOpener opener(OpenContext{*m_tree, mruList, knownLogFiles, modes.expertMode, tempFolder, *m_ports, *this});
    opener.OpenDataSet(path, entry);
}

void TMainForm::FileOpen1Execute()
{
    if (const auto path = m_ports->openFileName(QStringLiteral("Open log files"), QStringLiteral("Log files (*.txt *.zip)")))
        OpenDataSet(*path, *path);
}

void TMainForm::File1Click()
{
    if (mruList.entries().isEmpty())
        return;
    m_mruSeparator->setVisible(true);
    for (qsizetype i = 0; i < mruList.entries().size() && i < MruList::kMaxEntries; ++i) {
        QAction *a = m_mruActions[static_cast<std::size_t>(i)];
        QString shown = mruList.entries().at(i);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        a->setText(QStringLiteral("%1 %2").arg(i + 1).arg(shown));
        a->setVisible(true);
    }
}

void TMainForm::MRUClick(int index)
{
    if (index < 0 || index >= mruList.entries().size())
        return;
    const QString entry = mruList.entries().at(index);
    if (MruList::IsRemote(entry))
        return; // remote entries are reopened by the remote retrieval
    OpenDataSet(entry, entry);
}

QString TMainForm::pathArgument() const
{
    for (const QString &arg : m_options.arguments)
        if (!arg.startsWith(QLatin1Char('/')) || QFileInfo::exists(arg))
            if (!arg.startsWith(QLatin1Char('-')))
                return arg;
    return {};
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent *event)
{
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile()) {
            const QString path = url.toLocalFile();
            guarded([&] { OpenDataSet(path, path); });
        }
    event->acceptProposedAction();
}

// ---------------------------------------------------------------- frame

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
    const QString modeText = modes.ModeText();
    AboutBox->Mode->setText(modeText);
    setWindowTitle(VerInfo::Caption(fileVersion, modeText));
    const QString path = pathArgument();
    if (!path.isEmpty()) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QTimer::singleShot(0, this, [this, absolute] { guarded([&] { OpenDataSet(absolute, absolute); }); });
    }
}

void TMainForm::HelpAbout1Execute() { AboutBox->exec(); }

void TMainForm::WindowCloseAll1Execute()
{
    for (QMdiSubWindow *s : MdiArea->subWindowList())
        s->close();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: the frame records the modifiers of every key event in its windows.
    if (watched == statusBar() && event->type() == QEvent::MouseMove)
        statusPointer = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        m_tree->ctrlHeld = key->modifiers().testFlag(Qt::ControlModifier);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    shuttingDown = true;
    m_tree->shuttingDown = true;
    mruList.SaveMruList(m_options.settings);
    m_tree->CloseAllTreeWindows();
    QCoreApplication::processEvents();
    for (QMdiSubWindow *s : MdiArea->subWindowList())
        s->close();
    QCoreApplication::processEvents();
    m_tree->ReleaseRecords();
    SetStatusText(QStringLiteral("Deleting temporary files, please wait..."));
    statusBar()->repaint();
    DeleteFolderTree(tempFolder);
    event->accept();
}

// ---------------------------------------------------------------- colours and profile

void TMainForm::UpdateActions()
{
    TMDIChild *graph = ActiveGraphWindow();
    const bool hasChild = MdiArea->activeSubWindow() != nullptr;
    const bool isGraph = graph != nullptr;
    action(QStringLiteral("EditDelete1"))->setEnabled(m_tree->EditDelete1Update());
    action(QStringLiteral("EditDeleteAll"))->setEnabled(m_tree->EditDeleteAllUpdate());
    action(QStringLiteral("WindowCloseAll1"))->setEnabled(!MdiArea->subWindowList().isEmpty());
    for (const char *name : {"Scale1to1", "ScaleToFit", "ScaleToMax", "CopyGraph", "ApplyCoordinate1", "TotalFlow1"})
        action(latin(name))->setEnabled(isGraph);
    action(QStringLiteral("FileClose1"))->setEnabled(hasChild);
    QAction *change = action(QStringLiteral("ChangeLineColor1"));
    change->setEnabled(isGraph);
    if (change->isChecked() && !change->isEnabled())
        change->setChecked(false);
    action(QStringLiteral("SetAsDefaultProfile1"))->setEnabled(isGraph);
    if (m_pages) {
        action(QStringLiteral("ViewCommands1"))->setEnabled(m_pages->ViewCommands1Update());
        action(QStringLiteral("ViewErrorLogs1"))->setEnabled(m_pages->ViewErrorLogs1Update());
        action(QStringLiteral("ViewLast3ErrorLogs1"))->setEnabled(m_pages->ViewLast3ErrorLogs1Update());
        action(QStringLiteral("ViewMethodParameters"))->setEnabled(m_pages->ViewMethodParametersUpdate());
        action(QStringLiteral("ViewDeviceConfiguration1"))->setEnabled(m_pages->ViewDeviceConfiguration1Update());
        action(QStringLiteral("CreateSummeryReport1"))->setEnabled(m_pages->CreateSummeryReport1Update());
        action(QStringLiteral("CreateFlushAirReport1"))->setEnabled(m_pages->CreateFlushAirReport1Update());
    }
}

void TMainForm::ChangeLineColor1Execute()
{
    // The action flipped its own check mark when it was triggered.
    QAction *change = action(QStringLiteral("ChangeLineColor1"));
    action(QStringLiteral("ApplyCoordinate1"))->setChecked(false);
    action(QStringLiteral("TotalFlow1"))->setChecked(false);
    if (change->isChecked()) {
        SetStatusText(QStringLiteral("Select line to change its color!"));
        if (TMDIChild *w = ActiveGraphWindow())
            for (const auto &[window, host] : m_hosts)
                if (window == w)
                    if (TViewNodeData *run = m_tree->RunOfWindow(w))
                        m_tree->SetExpanded(run->node, true);
    } else {
        SetStatusText(QStringLiteral("Ready."));
    }
}

void TMainForm::PickChannelColor(TViewNodeData *run, int channel)
{
    TMDIChild *w = ActiveGraphWindow();
    if (channel < 0 || !w || !run) {
        SetStatusText(QStringLiteral("Ready."));
        return;
    }
    TreeNode *node = RunTree::FindChannelNode(*run, channel);
    if (!node)
        return;
    const int image = node->image;
    const int selectedImage = node->selectedImage;
    m_tree->SetImages(node, imgChannelColorDialog);
    SetStatusText(QStringLiteral("Select new color for ") + node->data->name);
    if (const auto color = m_ports->pickColor(w->ChannelColor(channel))) {
        node->record<TChildNodeData>()->color = *color;
        w->SetChannelColor(channel, *color);
        m_tree->Repaint();
    }
    SetStatusText(QStringLiteral("Ready."));
    node->image = image;
    node->selectedImage = selectedImage;
    m_tree->SetImages(node, image);
}

void TMainForm::SetRunChannelColor(TMDIChild *window, int channel, std::uint32_t color)
{
    if (TViewNodeData *run = m_tree->RunOfWindow(window))
        if (TreeNode *node = RunTree::FindChannelNode(*run, channel))
            node->record<TChildNodeData>()->color = color;
    window->SetChannelColor(channel, color);
    m_tree->Repaint();
}

void TMainForm::SetAsDefaultProfile1Execute()
{
    if (m_ports->confirm(QStringLiteral("Set as default Profile?\nThis will overwrite the default profile for current user!")))
        SaveDefaultProfile();
}

void TMainForm::SaveDefaultProfile()
{
    TMDIChild *w = ActiveGraphWindow();
    if (!w)
        return;
    std::array<std::uint32_t, 16> colors{};
    std::array<bool, 16> shown{};
    for (int i = 0; i < 16; ++i) {
        colors[static_cast<std::size_t>(i)] = w->ChannelColor(i);
        shown[static_cast<std::size_t>(i)] = w->ChannelShown(i);
    }
    runscope::SaveDefaultProfile(m_options.settings, colors, shown, profile);
}

void TMainForm::Splitter1Moved() { SaveSplitterPosition(m_options.settings, LeftPanel->width()); }

} // namespace runscope
