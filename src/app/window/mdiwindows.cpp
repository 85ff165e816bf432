/*
 * Owns the MDI area's children: it creates graph and compare windows for a RunWorkspace it owns
 * and keeps each one in m_children under its WindowId, together with its sub-window, the window
 * that was current before it, and the place it was given. An entry disappears when its form widget
 * is destroyed; that removal also tells the workspace and emits countChanged. Activation changes
 * from the area go to the old and new forms and to the status read-outs, and then activeChanged is
 * emitted. A new window is placed after creation by PlaceWindow, one cascade step from its
 * predecessor, and it follows viewport resizes until the user moves or resizes it. The Window
 * menu's commands (cascade, tile, minimize, arrange, close, window list) work on the area's
 * sub-window list.
 */
#include "mdiwindows.h"

#include "commandicons.h"
#include "graph/compare/comparepointer.h"
#include "graph/output/savedfile.h"
#include "graph/output/visibledataexport.h"
#include "graph/widgets/compareform.h"
#include "graph/widgets/mdichild.h"
#include "graph/widgets/printservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>

#include <vector>

namespace runscope {

// m_ctx is read from m_workspace, so m_workspace must be declared, and therefore initialised,
// before m_ctx.
MdiWindows::MdiWindows(QMdiArea *area, RunWindowContext context, QObject *parent)
    : QObject(parent), m_area(area), m_workspace(std::make_unique<RunWorkspace>(std::move(context), *this)),
      m_ctx(m_workspace->context())
{
    // The workspace's drawingFinished is passed on as this object's own signal.
    connect(m_workspace.get(), &RunWorkspace::drawingFinished, this, &MdiWindows::drawingFinished);
    // The window stays usable while runs load: each graph window loads its own in the background.
    m_workspace->SetLoadInBackground(true);
    connect(m_area, &QMdiArea::subWindowActivated, this, &MdiWindows::subWindowActivated);
    // Closing the active window brings forward the one behind it (the one active before),
    // not the next in creation order.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Viewport resizes come through eventFilter and refit the windows that are still where they
    // were placed.
    m_area->viewport()->installEventFilter(this);
}

bool MdiWindows::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed; the filter only reacts to it.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize)
        refitPlacedWindows();
    return QObject::eventFilter(watched, event);
}

// A window is refitted only while its geometry still equals `placed`. For example, with a 1000 by
// 600 viewport it becomes 875 by 525 at the same top-left corner; the viewport can make it grow or
// shrink.
void MdiWindows::refitPlacedWindows()
{
    const QSize area = m_area->viewport()->size();
    for (auto &[id, child] : m_children) {
        QMdiSubWindow *sub = child.sub;
        if (!sub || child.placed.isNull())
            continue;
        // Once the window is maximized, minimized, moved or resized, `placed` is cleared and this
        // window is never refitted again.
        if (sub->isMaximized() || sub->isMinimized() || sub->geometry() != child.placed) {
            child.placed = QRect(); // the user's place from now on
            continue;
        }
        const QRect fitted(child.placed.topLeft(), normalSize(0));
        // QRect::right() is left + width - 1, so a fitted rectangle that would run past the
        // viewport is skipped; `placed` is kept so that a later, larger viewport can still refit
        // it.
        if (fitted.right() >= area.width() || fitted.bottom() >= area.height() || fitted == child.placed)
            continue;
        sub->setGeometry(fitted);
        // The geometry is read back after setGeometry so that the next equality test compares
        // against what the sub-window really took.
        child.placed = sub->geometry();
    }
}

MdiWindows::~MdiWindows()
{
    // Windows still open (a frame destroyed without closing) go before their hosts.
    m_shuttingDown = true;
    // The sub-windows are copied first because deleting one destroys its form, and the destroyed
    // handler erases that entry from m_children while the loop runs; m_shuttingDown stops that
    // handler from emitting countChanged.
    std::vector<QPointer<QMdiSubWindow>> subs;
    for (const auto &[id, child] : m_children)
        subs.push_back(child.sub);
    for (const auto &sub : subs)
        delete sub.data();
}

// The window is only created here, not positioned or shown; PlaceWindow does that later with the
// `previous` recorded here.
GraphCanvas &MdiWindows::CreateGraphWindow(WindowId id, GraphWindowHost &host, const QString &caption)
{
    Child child;
    child.previous = m_area->currentSubWindow(); // also while the tree has the focus
    child.graph = new TMDIChild(&host);
    child.graph->setWindowTitle(caption);
    child.graph->setWindowIcon(ProgramIcon());
    child.sub = m_area->addSubWindow(child.graph);
    // Closing the window deletes the sub-window and the graph form, and the destroyed handler then
    // removes the entry.
    child.sub->setAttribute(Qt::WA_DeleteOnClose);
    child.graph->SetPrintService(&printService());
    child.graph->SetContextActions(m_graphContextActions);
    // The form widget is watched, not the sub-window, so the entry goes when the form goes.
    watchDestroyed(child.graph, id);
    TMDIChild *w = child.graph;
    m_children.emplace(id, std::move(child));
    return w->canvas();
}

// Unknown ids are ignored; `previous` is used once and cleared, and `placed` is empty when the
// window opened maximized, so refitting skips it.
void MdiWindows::PlaceWindow(WindowId id)
{
    const auto it = m_children.find(id);
    if (it == m_children.end())
        return;
    if (it->second.graph)
        it->second.graph->SetShowDecorations(true);
    QMdiSubWindow *previous = it->second.previous;
    it->second.previous = nullptr;
    it->second.placed = placeNewWindow(it->second.sub, previous);
}

// The id is not used; opening only signals that the count changed.
void MdiWindows::WindowOpened(WindowId)
{
    Q_EMIT countChanged();
}

void MdiWindows::watchDestroyed(QWidget *widget, WindowId id)
{
    // The host outlives the window's last call to it (windowClosed).
    connect(widget, &QObject::destroyed, this, [this, id] {
        if (m_active == id)
            m_active = WindowId::None;
        m_children.erase(id);
        m_workspace->WindowGone(id);
        if (!m_shuttingDown)
            Q_EMIT countChanged();
    });
}

// Compare windows get no context actions, and their pointer events and shapes are routed to the
// graph windows whose canvases are the compare members.
CompareComposition &MdiWindows::CreateCompareWindow(WindowId id, CompareHost &host, const QString &caption)
{
    Child child;
    child.previous = m_area->currentSubWindow();
    child.compare = new TCompareForm(host);
    child.compare->setWindowTitle(caption);
    child.compare->setWindowIcon(ProgramIcon());
    child.compare->SetPrintService(&printService());
    // The compare window's pointer events go to each member's own pointer controller.
    child.compare->composition().SetPointerHook([this](GraphCanvas &member, const ComparePointerEvent &e) {
        // A linear search for the graph window that owns this canvas; the result is false when
        // that graph window is already gone.
        for (const auto &[memberId, c] : m_children)
            if (c.graph && &c.graph->canvas() == &member)
                return ForwardToMember(c.graph->pointer(), e);
        return false;
    });
    child.compare->composition().SetShapeHook([this](GraphCanvas &member) -> std::optional<PointerShape> {
        // The result is nullopt when no graph window owns the member canvas, so the compare window
        // falls back to its own shape.
        for (const auto &[memberId, c] : m_children)
            if (c.graph && &c.graph->canvas() == &member)
                return c.graph->pointer().shape();
        return std::nullopt;
    });
    child.sub = m_area->addSubWindow(child.compare);
    child.sub->setAttribute(Qt::WA_DeleteOnClose);
    watchDestroyed(child.compare, id);
    TCompareForm *w = child.compare;
    QMdiSubWindow *sub = child.sub;
    // On request the compare window is activated, and the call is skipped when it is already the
    // active sub-window.
    connect(w, &TCompareForm::activationWanted, this, [this, sub] {
        if (sub && m_area->activeSubWindow() != sub)
            m_area->setActiveSubWindow(sub);
    });
    m_children.emplace(id, std::move(child));
    return w->composition();
}

void MdiWindows::SetCaption(WindowId window, const QString &caption)
{
    // Unknown ids are ignored.
    if (TBaseForm *w = form(window))
        w->setWindowTitle(caption);
}

TMDIChild *MdiWindows::graph(WindowId window) const
{
    const auto it = m_children.find(window);
    return it == m_children.end() ? nullptr : it->second.graph;
}

TCompareForm *MdiWindows::compare(WindowId window) const
{
    const auto it = m_children.find(window);
    return it == m_children.end() ? nullptr : it->second.compare;
}

// A graph window is tried before a compare window; the result is nullptr for an id that is not in
// m_children.
TBaseForm *MdiWindows::form(WindowId window) const
{
    if (TMDIChild *g = graph(window))
        return g;
    return compare(window);
}

// subWindowList() returns the area's creation order by default; sub-windows missing from
// m_children are left out.
std::vector<WindowId> MdiWindows::windowOrder() const
{
    std::vector<WindowId> order;
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (const WindowId id = idOf(sub); id != WindowId::None)
            order.push_back(id);
    return order;
}

// Only graph windows count, in creation order, and windows without a run in the tree are skipped.
std::vector<TViewNodeData *> MdiWindows::GraphWindowRuns() const
{
    std::vector<TViewNodeData *> runs;
    for (const WindowId id : windowOrder())
        if (graph(id))
            if (TViewNodeData *run = m_ctx.tree.RunOfWindow(id))
                runs.push_back(run);
    return runs;
}

int MdiWindows::GraphWindowCount() const
{
    int n = 0;
    for (const auto &[id, child] : m_children)
        if (child.graph)
            ++n;
    return n;
}

// The frame grows by the difference between the wanted size and the image panel's size. For
// example, a 600 by 400 panel with 800 by 500 wanted grows the sub-window by 200 by 100.
void MdiWindows::SizeGraphArea(WindowId window, QSize size)
{
    const auto it = m_children.find(window);
    if (it == m_children.end() || !it->second.graph)
        return;
    TMDIChild *g = it->second.graph;
    const QSize area = g->ImagePanel()->size();
    if (area == size)
        return;
    // A maximized or minimized sub-window keeps its size, so the form inside it is resized
    // instead.
    if (QMdiSubWindow *sub = it->second.sub; sub && !sub->isMaximized() && !sub->isMinimized())
        sub->resize(sub->size() + (size - area));
    else
        g->resize(g->size() + (size - area));
}

// The service must not be null, because reportPrintFailures uses it at once; every existing graph
// and compare form is switched to it.
void MdiWindows::SetPrintService(PrintService *service)
{
    m_print = service;
    reportPrintFailures();
    for (const auto &[id, child] : m_children)
        if (TBaseForm *f = child.graph ? static_cast<TBaseForm *>(child.graph) : child.compare)
            f->SetPrintService(&printService());
}

// The own service is made on first use only when none was set; a later SetPrintService replaces
// m_print, while m_ownPrint stays alive.
PrintService &MdiWindows::printService()
{
    if (!m_print) {
        m_ownPrint = std::make_unique<PrintService>();
        m_print = m_ownPrint.get();
        reportPrintFailures();
    }
    return *m_print;
}

void MdiWindows::reportPrintFailures()
{
    // Print failures reach the user through the context's ports as errors.
    m_print->SetFailureReport([this](const QString &text) { m_ctx.ports.error(text); });
}

// A linear search over m_children; the result is None for null and for sub-windows it did not
// create.
WindowId MdiWindows::idOf(const QMdiSubWindow *sub) const
{
    if (!sub)
        return WindowId::None;
    for (const auto &[id, child] : m_children)
        if (child.sub == sub)
            return id;
    return WindowId::None;
}

void MdiWindows::FocusWindow(WindowId window)
{
    const auto it = m_children.find(window);
    if (it == m_children.end())
        return;
    // The sub-window is activated first and then the form is focused, so keyboard input goes to
    // the window's content.
    if (it->second.sub)
        m_area->setActiveSubWindow(it->second.sub);
    if (TBaseForm *f = form(window))
        f->setFocus();
}

void MdiWindows::CloseWindow(WindowId window)
{
    const auto it = m_children.find(window);
    if (it == m_children.end())
        return;
    // Closing through the sub-window lets WA_DeleteOnClose delete it; the form is closed directly
    // only when it has no sub-window.
    if (it->second.sub)
        it->second.sub->close();
    else if (TBaseForm *f = form(window))
        f->close();
}

WindowId MdiWindows::activeWindow() const
{
    return idOf(m_area->activeSubWindow());
}

bool MdiWindows::hasActiveChild() const
{
    // This is true for any active sub-window, including one that has no entry in m_children.
    return m_area->activeSubWindow() != nullptr;
}

bool MdiWindows::hasChildren() const
{
    return !m_area->subWindowList().isEmpty();
}

// A null window (no sub-window active) still runs the whole handler. For example, with graph
// window A active, A gets ActivationChanged(false), m_active becomes None and read-outs 1 and 2
// are cleared.
void MdiWindows::subWindowActivated(QMdiSubWindow *window)
{
    const WindowId now = idOf(window);
    if (m_shuttingDown || (now == m_active && window))
        return;
    if (TMDIChild *old = graph(m_active))
        old->ActivationChanged(false);
    else if (TCompareForm *oldCompare = compare(m_active))
        oldCompare->ActivationChanged(false);
    m_active = now;
    if (TMDIChild *w = graph(now))
        w->ActivationChanged(true);
    else if (TCompareForm *c = compare(now))
        c->ActivationChanged(true);
    // The read-outs speak of the active graph window; a compare window has none.
    if (TMDIChild *w = graph(now)) {
        w->pointer().UpdateReadout();
    } else if (m_ctx.setReadout) {
        m_ctx.setReadout(1, QString());
        m_ctx.setReadout(2, QString());
    }
    Q_EMIT activeChanged();
}

// ---------------------------------------------------------------- the Window menu

void MdiWindows::CloseActive()
{
    if (QMdiSubWindow *s = m_area->activeSubWindow())
        s->close();
}

void MdiWindows::CloseAll()
{
    // subWindowList() returns a copy, so windows removed by closing do not disturb the loop.
    for (QMdiSubWindow *s : m_area->subWindowList())
        s->close();
}

int MdiWindows::cascadeStep() const
{
    // The step is the title-bar height plus 4, but at least 16; for example, a 22-pixel title bar
    // gives 26.
    return std::max(16, m_area->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
}

// Most of the free area, less the steps of `cascaded` windows before it; never a stub.
QSize MdiWindows::normalSize(int cascaded) const
{
    const QSize area = m_area->viewport()->size();
    const int step = cascadeStep();
    const auto fit = [step, cascaded](int room, int least) {
        // For example, with 800 by 500 and step 26, three cascaded windows give 622 by 359: for
        // the width, 700 - 78 beats 480, and for the height, 437 - 78 beats 300.
        const int wanted = std::max(room * 3 / 5, room * 7 / 8 - cascaded * step);
        // The floor is `least`, or the whole room when the room is smaller; a 400-pixel-wide
        // viewport therefore gives windows the full 400.
        return std::max(std::min(room, least), wanted);
    };
    return {fit(area.width(), 480), fit(area.height(), 320)};
}

QRect MdiWindows::placeNewWindow(QMdiSubWindow *sub, QMdiSubWindow *previous) const
{
    // A window that follows a maximized one opens maximized and returns an empty place, so it is
    // never refitted.
    if (previous && previous->isMaximized()) {
        sub->showMaximized();
        return {};
    }
    const QSize area = m_area->viewport()->size();
    const QSize size = normalSize(0);
    QPoint at(0, 0);
    // A minimized or missing predecessor starts the window at the origin, and so does a cascade
    // step that would push it past the viewport.
    if (previous && !previous->isMinimized()) {
        at = previous->pos() + QPoint(cascadeStep(), cascadeStep());
        if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
            at = QPoint(0, 0);
    }
    sub->setGeometry(QRect(at, size));
    sub->show();
    // The place is read back after show so that refitPlacedWindows compares against the real
    // geometry.
    return sub->geometry();
}

void MdiWindows::Cascade()
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *s : m_area->subWindowList())
        if (!s->isMinimized())
            shown << s;
    const int n = static_cast<int>(shown.size());
    // The size is computed for n - 1 steps so that the last window's offset still fits in seven
    // eighths of the room, unless the three-fifths floor wins.
    const QSize size = normalSize(n - 1);
    const QSize area = m_area->viewport()->size();
    const int step = cascadeStep();
    QPoint at(0, 0);
    for (QMdiSubWindow *s : shown) {
        if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
            at = QPoint(0, 0);
        // showNormal also restores maximized windows so that they take the cascade size.
        s->showNormal();
        s->setGeometry(QRect(at, size));
        // Raising in list order leaves the last window on top, until the active window is raised
        // above all of them afterwards.
        s->raise();
        at += QPoint(step, step);
    }
    if (QMdiSubWindow *active = m_area->activeSubWindow())
        active->raise();
}

void MdiWindows::Tile(Qt::Orientation orientation)
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *s : m_area->subWindowList())
        if (!s->isMinimized())
            shown << s;
    if (shown.isEmpty())
        return;
    // Minimized windows stay where they are as icons.
    const QRect area = m_area->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        shown[i]->showNormal();
        if (orientation == Qt::Horizontal) { // one above the other, each the full width
            // Integer division leaves the remainder unused at the bottom; for example, a height of
            // 500 with 3 windows gives rows at 0, 166 and 332.
            const int h = area.height() / n;
            shown[i]->setGeometry(0, i * h, area.width(), h);
        } else { // side by side, each the full height
            const int w = area.width() / n;
            shown[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}

void MdiWindows::MinimizeAll()
{
    for (QMdiSubWindow *s : m_area->subWindowList())
        s->showMinimized();
}

// The icons of minimized windows in a row along the bottom, wrapping upwards.
void MdiWindows::ArrangeAll()
{
    const QSize area = m_area->viewport()->size();
    QPoint at(0, area.height());
    int rowHeight = 0;
    for (QMdiSubWindow *s : m_area->subWindowList()) {
        if (!s->isMinimized())
            continue;
        const QSize icon = s->size();
        // A row wraps only after at least one icon is in it, so an icon wider than the area still
        // gets placed; each new row goes up by the tallest icon of the row below.
        if (at.x() > 0 && at.x() + icon.width() > area.width()) {
            at = QPoint(0, at.y() - rowHeight);
            rowHeight = 0;
        }
        rowHeight = std::max(rowHeight, icon.height());
        s->move(at.x(), at.y() - icon.height());
        at.rx() += icon.width();
    }
}

void MdiWindows::FillWindowList(QMenu *menu)
{
    // The entries added last time are removed first; QPointer skips any that have already been
    // destroyed.
    for (const QPointer<QAction> &a : m_listEntries)
        delete a.data();
    m_listEntries.clear();
    const QList<QMdiSubWindow *> subs = m_area->subWindowList();
    if (subs.isEmpty())
        return;
    m_listEntries.emplace_back(menu->addSeparator());
    QMdiSubWindow *active = m_area->activeSubWindow();
    for (qsizetype i = 0; i < subs.size(); ++i) {
        QMdiSubWindow *sub = subs.at(i);
        QString title = sub->windowTitle();
        // A doubled & shows as a literal ampersand instead of marking a mnemonic.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Only the first nine entries get the mnemonics &1 to &9.
        const QString text =
            i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : QStringLiteral("%1 %2").arg(i + 1).arg(title);
        QAction *entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(sub == active);
        // The QPointer guards against a window closed after the menu was filled; a minimized
        // window is restored before it is activated.
        connect(entry, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub) {
                if (sub->isMinimized())
                    sub->showNormal();
                m_area->setActiveSubWindow(sub);
            }
        });
        m_listEntries.emplace_back(entry);
    }
}

std::vector<TMDIChild *> MdiWindows::graphWindows() const
{
    std::vector<TMDIChild *> windows;
    // Forms without a sub-window are left out, and the order is that of m_children, not the window
    // order.
    for (const auto &[id, child] : m_children)
        if (child.graph && child.sub)
            windows.push_back(child.graph);
    return windows;
}

} // namespace runscope
