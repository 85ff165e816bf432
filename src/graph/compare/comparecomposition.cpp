/*
 * Drives the compare window's member graph windows and composes their layers into one picture.
 * Open assigns different colours to clashing channels and clears the not-ready flag, which Compose
 * checks before doing anything. A resize stretches the old picture at once and restarts a 500 ms
 * single-shot timer; its tick sizes the members, lets their events run, then composes. MemberDrawn
 * composes after a member's redraw, but while a button is held it waits until every member has
 * drawn. Pointer events reach active members through the hooks. Close stops the timer and blocks
 * further composing and timer restarts.
 */
#include "comparecomposition.h"

#include "graph/render/decorations.h"

#include "base/guarded.h"
#include "logdata/trace.h"

#include <QPainter>

namespace runscope {

CompareComposition::CompareComposition(CompareHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    // A 1x1 white picture gives the first SetPictureSize something to stretch.
    m_picture = QImage(1, 1, QImage::Format_RGB32);
    m_picture.fill(Qt::white);
    DrawResizeTimer.setSingleShot(true);
    DrawResizeTimer.setInterval(500);
    connect(&DrawResizeTimer, &QTimer::timeout, this, [this] {
        // Under the guard of the window's actions; with no member open, to the trace.
        struct TracePorts {
            void error(const QString &text) { traceLine(text); }
        } trace;
        // The ports are looked up at each tick, since members may open or close between ticks.
        if (UserPorts *p = ports())
            RunGuarded(*p, [this] { DrawResizeTimerTimer(); });
        else
            RunGuarded(trace, [this] { DrawResizeTimerTimer(); });
    });
}

UserPorts *CompareComposition::ports() const
{
    for (int i = 0; i < m_host.memberCount(); ++i)
        if (const GraphCanvas *w = m_host.openMember(i))
            return &w->host().ports();
    return nullptr;
}

CompareComposition::~CompareComposition() = default;

void CompareComposition::Open()
{
    const int n = m_host.memberCount();
    // One flag per member; a negative count gives an empty vector.
    m_memberDrawn.assign(std::size_t(std::max(n, 0)), false);
    std::vector<ChannelColors> colors;
    for (int i = 0; i < n; ++i) {
        // A member without a window enters with all 16 colours 0, so vector indices still equal
        // member numbers in the changes.
        ChannelColors c{};
        if (const GraphCanvas *w = m_host.ensureMemberWindow(i))
            for (int ch = 0; ch < 16; ++ch)
                c[std::size_t(ch)] = w->ChannelColor(ch);
        colors.push_back(c);
    }
    const CompareColorResult result = AssignCompareColors(colors);
    for (const CompareColorChange &change : result.changes)
        m_host.setMemberChannelColor(change.member, change.channel, change.color);
    // redrawAll is set only when some colour changed, so every open member then redraws at once
    // with its new colours.
    if (result.redrawAll)
        for (int i = 0; i < n; ++i)
            if (GraphCanvas *w = m_host.openMember(i))
                w->RequestRedraw(RedrawRequest::All().Now());
    m_notReady = false;
}

void CompareComposition::SetPictureSize(QSize size)
{
    // An empty size becomes 1x1, so the picture never becomes null.
    if (size.isEmpty())
        size = QSize(1, 1);
    if (size != m_picture.size()) {
        // Until the members are sized and have drawn (DrawResizeTimer), the last picture
        // shows stretched to the new size rather than a blank window.
        QImage resized(size, QImage::Format_RGB32);
        QPainter p(&resized);
        p.drawImage(QRect(QPoint(0, 0), size), m_picture);
        p.end();
        m_picture = resized;
    }
    // Every call restarts the timer, even at an unchanged size, so a run of resizes sizes the
    // members only 500 ms after the last one.
    restartTimer(500);
}

void CompareComposition::restartTimer(int ms)
{
    if (m_compareClosing)
        return;
    DrawResizeTimer.start(ms);
}

void CompareComposition::DrawResizeTimerTimer()
{
    DrawResizeTimer.stop();
    // The flag makes Compose size the members first and is set for this one call only.
    m_resizeMembers = true;
    Compose(nullptr);
    m_resizeMembers = false;
}

void CompareComposition::MemberDrawn(const GraphCanvas *window)
{
    if (m_compareClosing || !window)
        return;
    // Bounded by both the host's count and the flags, so a member added after Open is never
    // indexed past the vector.
    const int n = std::min<int>(m_host.memberCount(), int(m_memberDrawn.size()));
    int index = -1;
    for (int i = 0; i < n && index < 0; ++i)
        if (m_host.openMember(i) == window)
            index = i;
    if (index < 0)
        return; // not a member
    m_memberDrawn[std::size_t(index)] = true;
    // While a button is held every member is moving: compose once all have drawn.
    if (m_buttonDown)
        for (bool drawn : m_memberDrawn)
            if (!drawn)
                return;
    // The flags are cleared before composing, so during a held-button drag the next round waits
    // for every member again.
    std::fill(m_memberDrawn.begin(), m_memberDrawn.end(), false);
    Compose(window);
}

void CompareComposition::Compose(const GraphCanvas *topMember)
{
    const int n = m_host.memberCount();
    if (m_notReady || m_compareClosing || n <= 0)
        return;
    if (m_resizeMembers) {
        for (int i = 0; i < n; ++i)
            if (m_host.ensureMemberWindow(i))
                m_host.sizeMember(i, m_picture.size());
        // Members resize and ask for redraws inside processEvents, and the window may close there,
        // hence the check after it.
        m_host.processEvents();
        if (m_compareClosing)
            return;
    }
    // A member whose window was closed meanwhile is left out until the next interaction
    // opens one again; the first open member gives the grid and the axes.
    std::vector<const GraphCanvas *> members;
    for (int i = 0; i < n; ++i)
        if (const GraphCanvas *w = m_host.openMember(i))
            members.push_back(w);
    m_picture.fill(Qt::white);
    if (members.empty()) {
        Q_EMIT PictureChanged();
        return;
    }
    const GraphCanvas &first = *members.front();
    {
        // LayerImage copies the background under its lock.
        QPainter p(&m_picture);
        p.drawImage(0, 0, first.LayerImage(GraphCanvas::kBackgroundLayer));
    }
    // Other members go first in member order, topMember last so its layers cover theirs. With
    // members A, B, C and topMember B, the order is A, C, B.
    for (const GraphCanvas *w : members)
        if (w != topMember)
            w->ComposeLayers(m_picture);
    for (const GraphCanvas *w : members)
        if (w == topMember) {
            w->ComposeLayers(m_picture);
            break;
        }
    // Black figures on the opaque picture; a member drawn without decorations has none.
    if (first.ShowDecorations())
        DrawAxisLabels(m_picture, first.drawnView(), m_picture.height(), false);
    Q_EMIT PictureChanged();
}

// ---------------------------------------------------------------- pointer

CompareComposition::Handed CompareComposition::HandToActiveMembers(const ComparePointerEvent &event, bool redrawAtOnce)
{
    Handed handed;
    const int n = m_host.memberCount();
    for (int i = 0; i < n; ++i) {
        if (!m_host.memberActive(i)) {
            handed.allActive = false;
            continue;
        }
        GraphCanvas *w = m_host.ensureMemberWindow(i);
        // A member counts for redraw only when its window and the pointer hook exist and the hook
        // reports a change.
        if (w && m_pointerHook && m_pointerHook(*w, event)) {
            handed.redraw = true;
            if (redrawAtOnce)
                w->RequestRedraw(RedrawRequest::All().Now());
        }
        // The shape comes from the first member whose hook gives one; later members do not
        // override it.
        if (w && m_shapeHook && !handed.shape)
            handed.shape = m_shapeHook(*w);
    }
    return handed;
}

void CompareComposition::Press(const ComparePointerEvent &event)
{
    if (m_compareClosing)
        return;
    const auto [redraw, allActive, shape] = HandToActiveMembers(event, false);
    m_dragShape = shape;
    m_buttonDown = true;
    m_down = m_prev = event.pos;
    m_leftBand = event.button == Qt::LeftButton;
    m_band = QRect();
    // Only some members moved: their own notifications would put them on top one by
    // one; a composition shortly after shows all of them.
    if (redraw && !allActive)
        restartTimer(20);
}

void CompareComposition::Move(const ComparePointerEvent &event)
{
    if (!m_buttonDown || m_compareClosing)
        return;
    const auto [redraw, allActive, shape] = HandToActiveMembers(event, true);
    if (shape)
        m_dragShape = shape;
    if (!m_host.labelMode() && m_leftBand && !event.modifiers.testFlag(Qt::ControlModifier) && event.pos != m_down) {
        // Normalized so a drag up or to the left still gives a band of positive size.
        m_band = QRect(m_down, event.pos).normalized();
        Q_EMIT PictureChanged();
    }
    // An inactive member does not redraw during the drag, so its drawn flag stays false and
    // MemberDrawn would keep waiting; the picture is composed here instead.
    if (redraw && !allActive)
        Compose(nullptr);
    m_prev = event.pos;
}

void CompareComposition::Release(const ComparePointerEvent &event)
{
    if (m_compareClosing)
        return;
    const auto [redraw, allActive, shape] = HandToActiveMembers(event, true);
    m_buttonDown = false;
    // Cleared after the members took the release, so the window goes back to the shape it had
    // before the press.
    m_dragShape.reset();
    if (!m_band.isNull()) {
        m_band = QRect();
        Q_EMIT PictureChanged();
    }
    if (redraw && !allActive)
        restartTimer(30);
}

void CompareComposition::Leave()
{
    // Ends the press state without handing any event to the members.
    m_dragShape.reset();
    m_buttonDown = false;
    m_leftBand = false;
}

// ---------------------------------------------------------------- closing

void CompareComposition::Close()
{
    if (m_compareClosing)
        return;
    m_compareClosing = true;
    // Stopped first so no pending tick composes after closing.
    DrawResizeTimer.stop();
    m_host.markNodeInactive(true);
    m_memberDrawn.clear();
    // Called last, as the host expects windowClosed to be the window's final call.
    m_host.windowClosed();
}

} // namespace runscope
