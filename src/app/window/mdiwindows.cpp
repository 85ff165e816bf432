#include "mdiwindows.h"

#include "commandicons.h"
#include "mdichild.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>

#include <vector>

namespace runscope {

MdiWindows::MdiWindows(QMdiArea *area, RunWindowContext context, QObject *parent)
    : QObject(parent), m_area(area), m_ctx(std::move(context))
{
    m_ctx.canvasOf = [this](WindowId id) -> GraphCanvas * {
        TMDIChild *w = graph(id);
        return w ? &w->canvas() : nullptr;
    };
    m_ctx.drawingFinished = [this](WindowId id) { Q_EMIT drawingFinished(id); };
    connect(m_area, &QMdiArea::subWindowActivated, this, &MdiWindows::subWindowActivated);
}

MdiWindows::~MdiWindows()
{
    // Windows still open (a frame destroyed without closing) go before their hosts.
    m_shuttingDown = true;
    std::vector<QPointer<QMdiSubWindow>> subs;
    for (const auto &[id, child] : m_children)
        subs.push_back(child.sub);
    for (const auto &sub : subs)
        delete sub.data();
}

WindowId MdiWindows::CreateRunWindow(TViewNodeData &run, int, const QString &caption)
{
    QMdiSubWindow *previous = m_area->currentSubWindow(); // also while the tree has the focus
    const auto id = static_cast<WindowId>(++m_lastId);
    Child child;
    child.host = std::make_unique<RunWindowHost>(m_ctx, run, id);
    child.graph = new TMDIChild(child.host.get());
    child.graph->setWindowTitle(caption);
    child.graph->setWindowIcon(ProgramIcon());
    child.sub = m_area->addSubWindow(child.graph);
    child.sub->setAttribute(Qt::WA_DeleteOnClose);
    // The host outlives the window's last call to it (windowClosed).
    connect(child.graph, &QObject::destroyed, this, [this, id] {
        if (m_active == id)
            m_active = WindowId::None;
        m_children.erase(id);
        if (!m_shuttingDown)
            Q_EMIT countChanged();
    });
    TMDIChild *w = child.graph;
    QMdiSubWindow *sub = child.sub;
    m_children.emplace(id, std::move(child));
    w->SetShowDecorations(true);
    placeNewWindow(sub, previous);
    Q_EMIT countChanged();
    return id;
}

TMDIChild *MdiWindows::graph(WindowId window) const
{
    const auto it = m_children.find(window);
    return it == m_children.end() ? nullptr : it->second.graph;
}

WindowId MdiWindows::idOf(const QMdiSubWindow *sub) const
{
    if (!sub)
        return WindowId::None;
    for (const auto &[id, child] : m_children)
        if (child.sub == sub)
            return id;
    return WindowId::None;
}

void MdiWindows::ShowChannel(WindowId window, int channel, bool shown)
{
    if (TMDIChild *w = graph(window))
        w->ShowChannel(channel, shown);
}

void MdiWindows::SetChannelColor(WindowId window, int channel, std::uint32_t color)
{
    if (TMDIChild *w = graph(window))
        w->SetChannelColor(channel, color);
}

void MdiWindows::LoadRun(WindowId window, const QString &folder)
{
    if (TMDIChild *w = graph(window))
        w->LoadRun(folder);
}

bool MdiWindows::DataLoaded(WindowId window)
{
    const TMDIChild *w = graph(window);
    return w && w->dataLoaded();
}

void MdiWindows::FocusWindow(WindowId window)
{
    const auto it = m_children.find(window);
    if (it == m_children.end())
        return;
    if (it->second.sub)
        m_area->setActiveSubWindow(it->second.sub);
    it->second.graph->setFocus();
}

void MdiWindows::CloseWindow(WindowId window)
{
    const auto it = m_children.find(window);
    if (it == m_children.end())
        return;
    if (it->second.sub)
        it->second.sub->close();
    else
        it->second.graph->close();
}

void MdiWindows::ProcessEvents() { QCoreApplication::processEvents(); }

WindowId MdiWindows::activeWindow() const { return idOf(m_area->activeSubWindow()); }

bool MdiWindows::hasActiveChild() const { return m_area->activeSubWindow() != nullptr; }

bool MdiWindows::hasChildren() const { return !m_area->subWindowList().isEmpty(); }

void MdiWindows::subWindowActivated(QMdiSubWindow *window)
{
    const WindowId now = idOf(window);
    if (m_shuttingDown || (now == m_active && window))
        return;
    if (TMDIChild *old = graph(m_active))
        old->ActivationChanged(false);
    m_active = now;
    if (TMDIChild *w = graph(now))
        w->ActivationChanged(true);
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
    for (QMdiSubWindow *s : m_area->subWindowList())
        s->close();
}

int MdiWindows::cascadeStep() const
{
    return std::max(16, m_area->style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4);
}

// Most of the free area, less the steps of `cascaded` windows before it; never a stub.
QSize MdiWindows::normalSize(int cascaded) const
{
    const QSize area = m_area->viewport()->size();
    const int step = cascadeStep();
    const auto fit = [step, cascaded](int room, int least) {
        const int wanted = std::max(room * 3 / 5, room * 7 / 8 - cascaded * step);
        return std::max(std::min(room, least), wanted);
    };
    return {fit(area.width(), 480), fit(area.height(), 320)};
}

void MdiWindows::placeNewWindow(QMdiSubWindow *sub, QMdiSubWindow *previous) const
{
    if (previous && previous->isMaximized()) {
        sub->showMaximized();
        return;
    }
    const QSize area = m_area->viewport()->size();
    const QSize size = normalSize(0);
    QPoint at(0, 0);
    if (previous && !previous->isMinimized()) {
        at = previous->pos() + QPoint(cascadeStep(), cascadeStep());
        if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
            at = QPoint(0, 0);
    }
    sub->setGeometry(QRect(at, size));
    sub->show();
}

void MdiWindows::Cascade()
{
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *s : m_area->subWindowList())
        if (!s->isMinimized())
            shown << s;
    const int n = static_cast<int>(shown.size());
    const QSize size = normalSize(n - 1);
    const QSize area = m_area->viewport()->size();
    const int step = cascadeStep();
    QPoint at(0, 0);
    for (QMdiSubWindow *s : shown) {
        if (at.x() + size.width() > area.width() || at.y() + size.height() > area.height())
            at = QPoint(0, 0);
        s->showNormal();
        s->setGeometry(QRect(at, size));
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
    const QRect area = m_area->viewport()->rect();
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
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : QStringLiteral("%1 %2").arg(i + 1).arg(title);
        QAction *entry = menu->addAction(text);
        entry->setCheckable(true);
        entry->setChecked(sub == active);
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

void MdiWindows::CopyActive()
{
    if (TMDIChild *w = ActiveGraphWindow())
        w->CopyToClipboard();
}

std::vector<TMDIChild *> MdiWindows::graphWindows() const
{
    std::vector<TMDIChild *> windows;
    for (const auto &[id, child] : m_children)
        if (child.graph && child.sub)
            windows.push_back(child.graph);
    return windows;
}

} // namespace runscope
