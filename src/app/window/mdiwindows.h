#pragma once
// The frame's child windows: wraps the run workspace's graph canvases and compare
// compositions in sub-windows (WorkspaceFrame), keeps each one's sub-window, passes
// activation on to them, and carries the Window menu's placements and output commands. The
// workspace (the windows' ids, hosts and what the tree asks of them) is owned here so that
// the sub-windows go before their hosts. User-interface thread only.

#include "app/settingsstore.h"
#include "app/workspace.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace runscope {

class PrintService;
class TBaseForm;
class TCompareForm;
class TMDIChild;

class MdiWindows : public QObject, public WorkspaceFrame {
    Q_OBJECT
public:
    MdiWindows(QMdiArea *area, RunWindowContext context, QObject *parent = nullptr);
    ~MdiWindows() override;

    RunWorkspace &workspace() { return *m_workspace; }

    // --- WorkspaceFrame ---
    GraphCanvas &CreateGraphWindow(WindowId id, GraphWindowHost &host, const QString &caption) override;
    CompareComposition &CreateCompareWindow(WindowId id, CompareHost &host, const QString &caption) override;
    void PlaceWindow(WindowId id) override;
    void WindowOpened(WindowId id) override;
    void FocusWindow(WindowId window) override;
    void CloseWindow(WindowId window) override;
    void SetCaption(WindowId window, const QString &caption) override;
    void SizeGraphArea(WindowId window, QSize size) override;

    // --- what the frame asks ---
    TMDIChild *graph(WindowId window) const;
    TCompareForm *compare(WindowId window) const;
    TBaseForm *form(WindowId window) const;
    // The graph and compare windows in the frame's window order.
    std::vector<WindowId> windowOrder() const;
    // The run of every graph window, in the frame's window order (the "Compare" command).
    std::vector<TViewNodeData *> GraphWindowRuns() const;
    int GraphWindowCount() const;
    // Where "Save Picture As..." and "Export Visible Data..." remember their last folder.
    void SetSettings(SettingsStore settings) { m_settings = std::move(settings); }
    // The folder the save dialogs start in: the last one saved into while it exists, else
    // the user's documents folder (never the program's folder).
    QString SaveDialogFolder() const;
    // The print dialog and printer of the frame (replaced by a scripted one in tests).
    void SetPrintService(PrintService *service);
    PrintService &printService();
    WindowId activeWindow() const;
    TMDIChild *ActiveGraphWindow() const { return graph(activeWindow()); }
    bool hasActiveChild() const;
    // Every open graph window (compare windows excluded).
    std::vector<TMDIChild *> graphWindows() const;
    bool hasChildren() const;
    // Windows no longer pass activation on (the closing sequence).
    void BeginShutdown() { m_shuttingDown = true; }

    // --- the Window menu and the active window ---
    void CloseActive();
    void CloseAll();
    void Cascade();
    void Tile(Qt::Orientation orientation);
    void MinimizeAll();
    void ArrangeAll();
    void CopyActive();
    // "Print...": the active window's print dialog and page.
    void PrintActive();
    // "Save Picture As...": the active window's copied picture as a PNG file.
    void SavePictureActive();
    // "Export Visible Data...": the active graph window's shown channels over its visible
    // time range as a CSV file.
    void ExportVisibleDataActive();
    // "Print All...": the dialog once, then one job per window in the window order.
    void PrintAll();
    // "Export Ticket Report...": the active graph window's run as it shows it, as one HTML file.
    void ExportTicketReportActive();
    // "Clear Annotations": the active graph window's labels and areas, also the saved ones.
    void ClearAnnotationsActive();
    // The commands every graph window's context menu offers (nullptr: a separator); set
    // before the first window opens.
    void SetGraphContextActions(QList<QAction *> actions) { m_graphContextActions = std::move(actions); }
    // The Window menu's list of open windows, numbered, the active one checked; refilled
    // each time the menu opens.
    void FillWindowList(QMenu *menu);

Q_SIGNALS:
    // Another child became active (or none).
    void activeChanged();
    // A child window opened or went.
    void countChanged();
    // A graph window has drawn all its shown layers.
    void drawingFinished(runscope::WindowId window);

private:
    struct Child {
        QPointer<QMdiSubWindow> sub;
        TMDIChild *graph = nullptr;
        TCompareForm *compare = nullptr;
        // The sub-window active when this one was created, until it is placed.
        QPointer<QMdiSubWindow> previous;
        // Where the frame placed it; empty once the user moved, sized or maximized it.
        QRect placed;
    };
    bool eventFilter(QObject *watched, QEvent *event) override;
    void subWindowActivated(QMdiSubWindow *window);
    void watchDestroyed(QWidget *widget, WindowId id);
    WindowId idOf(const QMdiSubWindow *sub) const;
    // Where a new window goes: maximized when the active one is, else cascaded from it at
    // most of the free area. Returns the place (empty when maximized).
    QRect placeNewWindow(QMdiSubWindow *sub, QMdiSubWindow *previous) const;
    // Windows still where the frame placed them follow the area's size: the first window of
    // a frame that starts maximized is placed before the maximized layout has applied.
    void refitPlacedWindows();
    QSize normalSize(int cascaded) const;
    // The save dialog in the remembered folder; the folder saved into is remembered.
    std::optional<QString> AskSaveFileName(const QString &title, const QString &name, const QString &filter);
    // A print job that cannot start shows an error box.
    void reportPrintFailures();
    int cascadeStep() const;

    QMdiArea *m_area;
    std::map<WindowId, Child> m_children;
    // Goes after the destructor has deleted the windows still open (their hosts live here).
    std::unique_ptr<RunWorkspace> m_workspace;
    const RunWindowContext &m_ctx;
    WindowId m_active = WindowId::None;
    bool m_shuttingDown = false;
    std::vector<QPointer<QAction>> m_listEntries;
    QList<QAction *> m_graphContextActions;
    std::unique_ptr<PrintService> m_ownPrint;
    PrintService *m_print = nullptr;
    SettingsStore m_settings;
};

} // namespace runscope
