/*
 * Turns presses, moves, releases, wheel turns and key commands into changes of the canvas's
 * requested view, through SetRequestedView followed by a redraw request. Press stores the anchor
 * point, the view at the press and the pointer shape. Move then pans with the right button, draws
 * the rubber band with the left, or stretches an axis with Ctrl and the left. Release first runs
 * Move on the release point, then applies the band's zoom or ends the pan, and records the view in
 * the history once both buttons are up. All of them share the anchor, the last pointer position,
 * the button flags, m_bandShown and m_panned, so a drag must start with Press.
 */
#include "pointercontroller.h"

#include "graph/render/timeformat.h"

#include <logdata/numbers.h>

#include <algorithm>
#include <cmath>

namespace runscope {

namespace {
// Every y-scale change passes through here, so the rubber band, the stretch, the wheel and the
// dialog all stop at the same limits.
double ClampY(double scale)
{
    return std::clamp(scale, kMinScale, kMaxYScale);
}
// Rounds toward zero; the read-out adds 0.5 first, so non-negative values round to the nearest
// whole number.
std::int64_t Trunc(double d)
{
    return static_cast<std::int64_t>(std::trunc(d));
}
} // namespace

Qt::CursorShape CursorShapeOf(PointerShape shape)
{
    switch (shape) {
    case PointerShape::Hand:
        return Qt::OpenHandCursor;
    case PointerShape::Move:
        return Qt::SizeAllCursor;
    case PointerShape::SizeNeSw:
        return Qt::SizeBDiagCursor;
    case PointerShape::SizeNwSe:
        return Qt::SizeFDiagCursor;
    case PointerShape::Cross:
        // Cross and any value outside the enum both end up as the cross-hair.
        break;
    }
    return Qt::CrossCursor;
}

bool PointerController::labelMode() const
{
    // Holding Shift gives label mode for as long as it is held, even when the host's mode is off.
    return m_canvas.host().labelMode() || m_shiftHeld;
}

double PointerController::TimeAt(int x) const
{
    const ViewParams &v = m_canvas.requestedView();
    // xScale is time per pixel from the left edge: xScale 2, xOffset 100 and x 50 give 200.
    return x * v.xScale + v.xOffset;
}

double PointerController::ValueAt(int y) const
{
    const ViewParams &v = m_canvas.requestedView();
    // y counts down from the top, so Hc() - y is the height above the bottom edge: Hc 400, y 300,
    // yScale 0.5 and yOffset 10 give 60.
    return (Hc() - y) * v.yScale + v.yOffset;
}

std::int32_t PointerController::WholeSecondAt(int x) const
{
    // Rounds to the nearest second; the clamp keeps the value inside the int32 range, whose limit
    // is about 2.147e9.
    const double t = std::nearbyint(TimeAt(x));
    // Far outside the run: the caller's test against the run's end rejects it.
    return static_cast<std::int32_t>(std::clamp(t, -2e9, 2e9));
}

// ---------------------------------------------------------------- press, move, release

bool PointerController::Press(PointerButton button, int x, int y, PointerModifiers mods, double seconds)
{
    (button == PointerButton::Left ? m_leftDown : m_rightDown) = true;
    // A second press within half a second counts as a double click: right fits 1:1, left fits the
    // window. m_shiftHeld still holds the previous event's state here, and m_lastPressTime starts
    // at minus infinity, so the very first press never qualifies.
    if (seconds - m_lastPressTime < 0.5 && !m_shiftHeld) {
        if (m_rightDown)
            ScaleCommand([this] { m_canvas.ScaleOneToOne(); });
        else
            ScaleCommand([this] { m_canvas.ScaleToFitWindow(); });
    }
    m_lastPressTime = seconds;
    m_pointerInside = true;
    m_bandShown = false;
    m_band.reset();
    m_anchorX = x;
    m_anchorY = y;
    m_shiftHeld = mods.shift;
    // Release records the history step from this view once both buttons are up.
    m_viewAtPress = m_canvas.requestedView();
    // labelMode() now sees this press's Shift: a right press shows the hand, Ctrl with the left
    // the four-way move.
    if (!labelMode()) {
        if (button == PointerButton::Right)
            m_shape = PointerShape::Hand;
        else if (mods.ctrl)
            m_shape = PointerShape::Move;
    }
    bool redraw = false;
    // A right press in label or area mode removes the latest label; in area mode it removes a
    // second one and ends the mode.
    if ((labelMode() || areaMode()) && button == PointerButton::Right) {
        redraw = RemoveLatestLabel();
        if (areaMode()) {
            // The call comes first so that || never skips the second removal.
            redraw = RemoveLatestLabel() || redraw;
            m_canvas.host().endAreaMode();
        }
    }
    m_prevX = m_anchorX;
    m_prevY = m_anchorY;
    if (areaMode())
        AreaStart(x, y);
    // A left press in label mode adds a label with empty text at the press point.
    if (labelMode() && button == PointerButton::Left)
        redraw = AddLabelAt(QString(), m_prevX, m_prevY) || redraw;
    return redraw;
}

bool PointerController::Move(int x, int y, PointerModifiers mods)
{
    if (m_canvas.notReady())
        return false;
    m_shiftHeld = mods.shift;
    // In label mode a move only tracks the pointer; there is no pan, band or stretch.
    if (labelMode()) {
        m_prevX = x;
        m_prevY = y;
        return false;
    }
    m_pointerInside = true;
    // The signs make the graph follow the pointer: moving right gives a negative dx, which lowers
    // xOffset, and moving down gives a positive dy, which raises yOffset.
    const int dx = m_anchorX - x;
    int dy = y - m_anchorY;
    if (dx == 0 && dy == 0)
        return false;
    if (mods.alt)
        dy = 0;
    const bool area = areaMode();
    // The anchor follows the pointer, so each step pans only by the movement since the last one.
    if (m_rightDown && !area) {
        m_anchorX = m_prevX = x;
        m_anchorY = m_prevY = y;
        if (!mods.ctrl) {
            PanBy(dx, dy);
            return true;
        }
        // Ctrl pans every window; the redraw is left to PanAllWindows, hence false.
        PanAllWindows(dx, dy);
        return false;
    }
    // The left button without Ctrl draws the band; in area mode it does so even with Ctrl.
    if (m_leftDown && !(mods.ctrl && !area)) {
        RubberBand(x, y);
        m_prevX = x;
        m_prevY = y;
        return false;
    }
    if (m_leftDown) { // Ctrl, area mode off: the axes stretch about the bottom-left corner
        m_prevX = x;
        m_prevY = y;
        ViewParams v = m_canvas.requestedView();
        const int H = Hc();
        // The value axis wins when both moved. The ratio keeps the grabbed value under the
        // pointer: with H 400, anchor 200 and y 300 the scale doubles. y == H would divide by
        // zero.
        if (dy != 0 && y != H) {
            v.yScale = ClampY(v.yScale * (H - m_anchorY) / (H - y));
            m_anchorY = y;
            m_canvas.SetRequestedView(v);
            return true;
        }
        if (dx != 0 && x != 0) {
            // Keeps the grabbed time under the pointer. When the scale reaches the fit limit, the
            // offset goes back to 0 so the whole run shows.
            v.xScale = v.xScale * m_anchorX / x;
            if (v.xScale < kMinScale)
                v.xScale = kMinScale;
            if (v.xScale > m_canvas.fitXScale()) {
                v.xScale = m_canvas.fitXScale();
                v.xOffset = 0;
            }
            m_anchorX = x;
            m_canvas.SetRequestedView(v);
            return true;
        }
        return false;
    }
    m_prevX = x;
    m_prevY = y;
    return false;
}

bool PointerController::Release(PointerButton button, int x, int y, PointerModifiers mods)
{
    // Applies the final position first, so the band and the pan end where the button went up.
    bool redraw = Move(x, y, mods);
    const bool area = areaMode();
    if (!area) {
        if (m_bandShown) {
            const BandRect n = BandRect::Between(m_anchorX, m_anchorY, x, y);
            // A band of 3 pixels or less in either direction is taken as a click: there is no
            // zoom, only the redraw that erases it.
            if (n.height() > 3 && n.width() > 3) {
                ViewParams v = m_canvas.requestedView();
                // Both offsets are read before the scales change, because TimeAt and ValueAt use
                // the current view.
                const double yOffset = ValueAt(n.bottom);
                const double xOffset = std::max(0.0, TimeAt(n.left));
                // The band's height fills the panel: a 100-pixel band in a 400-pixel panel at
                // yScale 1 gives 0.25.
                v.yScale = ClampY(n.height() * v.yScale / Hc());
                v.xScale = std::min(std::max(n.width() * v.xScale / Wc(), kMinScale), m_canvas.fitXScale());
                v.xOffset = xOffset;
                v.yOffset = yOffset;
                m_canvas.SetRequestedView(v);
            }
            redraw = true;
        } else if (m_panned) {
            m_panned = false;
            // A dropped pan gets a full redraw here and returns false, so ReleaseEvent asks for no
            // second one.
            m_canvas.RequestRedraw(RedrawRequest::All());
            redraw = false;
        }
    } else if (m_bandShown) {
        // In area mode the band marks the drag, and its end closes the area.
        AreaEnd(x, y);
        redraw = true;
    }
    (button == PointerButton::Left ? m_leftDown : m_rightDown) = false;
    if (m_canvas.host().colorPickMode())
        m_canvas.host().pickChannelColor(NearestChannel());
    m_shiftHeld = mods.shift;
    // One history step per drag, from the view at the press to the final one.
    if (!m_leftDown && !m_rightDown)
        m_history.Record(m_viewAtPress, m_canvas.requestedView());
    return redraw;
}

void PointerController::Leave()
{
    // Clears the buttons so that a release outside the window leaves no drag half-running; the
    // wheel stays ignored until the pointer comes back in.
    m_pointerInside = false;
    m_leftDown = false;
    m_rightDown = false;
    m_shiftHeld = false;
}

void PointerController::PressEvent(PointerButton button, int x, int y, PointerModifiers mods, double seconds)
{
    // During the colour pick a press does nothing; the pick happens in Release.
    if (m_canvas.host().colorPickMode())
        return;
    Press(button, x, y, mods, seconds);
}

void PointerController::MoveEvent(int x, int y, PointerModifiers mods)
{
    if (Move(x, y, mods))
        m_canvas.RequestRedraw(RedrawRequest::All().Now());
    UpdateReadout();
}

void PointerController::ReleaseEvent(PointerButton button, int x, int y, PointerModifiers mods)
{
    const ViewParams before = m_canvas.requestedView();
    if (Release(button, x, y, mods))
        m_canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    m_shape = PointerShape::Cross;
    // A rubber band's zoom changed the scales under a pointer that has not moved.
    if (!(m_canvas.requestedView() == before))
        UpdateReadout();
}

bool PointerController::WheelEvent(int delta, PointerModifiers mods)
{
    if (!m_pointerInside)
        return false;
    m_shiftHeld = mods.shift;
    // Turning toward the user (delta of 0 or less) doubles the units per pixel, which zooms out;
    // turning away halves them.
    ZoomAbout(m_prevX, m_prevY, delta <= 0 ? 2.0 : 0.5, mods);
    return true;
}

void PointerController::ZoomAbout(int x, int y, double f, PointerModifiers mods)
{
    const ViewParams before = m_canvas.requestedView();
    ViewParams v = before;
    // Ctrl leaves the time axis alone.
    if (!mods.ctrl) {
        const double old = v.xScale;
        double scale = std::max(old * f, kMinScale);
        if (scale > m_canvas.fitXScale()) {
            v.xOffset = 0;
            scale = m_canvas.fitXScale();
        }
        // Keeps the time under x fixed: with x 100, old 2, new 1 and offset 0 the offset becomes
        // 100, and 100·1+100 = 100·2+0.
        v.xOffset = std::max(0.0, x * (old - scale) + v.xOffset);
        v.xScale = scale;
    }
    if (!mods.alt) {
        const double old = v.yScale;
        const double scale = ClampY(old * f);
        // The same for values, measured from the bottom edge.
        v.yOffset = (Hc() - y) * (old - scale) + v.yOffset;
        v.yScale = scale;
    }
    m_canvas.SetRequestedView(v);
    m_history.Record(before, v);
    m_canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    UpdateReadout();
}

void PointerController::KeyCommand(GraphKey key, PointerModifiers mods)
{
    if (m_canvas.notReady())
        return;
    // A tenth of the panel per key press, and at least one pixel on a tiny panel.
    const int stepX = std::max(1, Wc() / 10);
    const int stepY = std::max(1, Hc() / 10);
    const auto pan = [this](int dx, int dy) {
        const ViewParams before = m_canvas.requestedView();
        PanBy(dx, dy);
        m_panned = false; // no drag to end: the redraw is asked for here
        m_history.Record(before, m_canvas.requestedView());
        m_canvas.RequestRedraw(RedrawRequest::All().Now());
        UpdateReadout();
    };
    switch (key) {
    case GraphKey::PanLeft:
        return pan(-stepX, 0);
    case GraphKey::PanRight:
        return pan(stepX, 0);
    case GraphKey::PanUp:
        // A positive dy raises yOffset, so the view moves up to higher values.
        return pan(0, stepY);
    case GraphKey::PanDown:
        return pan(0, -stepY);
    case GraphKey::ZoomIn:
        // Zooms about the panel's centre, as a wheel notch away from the user does.
        return ZoomAbout(Wc() / 2, Hc() / 2, 0.5, mods);
    case GraphKey::ZoomOut:
        return ZoomAbout(Wc() / 2, Hc() / 2, 2.0, mods);
    case GraphKey::Fit:
        return ScaleCommand([this] { m_canvas.ScaleToFitWindow(); });
    }
}

// ---------------------------------------------------------------- view

void PointerController::PanBy(int dx, int dy)
{
    ViewParams v = m_canvas.requestedView();
    v.yOffset += dy * v.yScale;
    // xOffset stays inside [0, total - span]: with total 1000, xScale 2 and Wc 400 the span is
    // 800, so an offset of 300 becomes 200. yOffset is not bounded.
    v.xOffset = std::max(0.0, v.xOffset + dx * v.xScale);
    const double total = m_canvas.run().totalSeconds;
    const double span = v.xScale * Wc();
    if (v.xOffset + span > total)
        v.xOffset = std::max(0.0, total - span);
    m_canvas.SetRequestedView(v);
    // This tells Release to ask for the full redraw when the drag ends.
    m_panned = true;
}

void PointerController::PanAllWindows(int dx, int dy)
{
    // When the host does not pan every window, only this one pans and redraws at once.
    if (m_canvas.host().panAllWindows(dx, dy))
        return;
    PanBy(dx, dy);
    m_canvas.RequestRedraw(RedrawRequest::All().Now());
}

void PointerController::SetScales(double newYScale, double newXScale)
{
    const ViewParams before = m_canvas.requestedView();
    ViewParams v = before;
    // Offsets stay as they are; only the scales are clamped and set.
    v.xScale = std::min(std::max(newXScale, kMinScale), m_canvas.fitXScale());
    v.yScale = ClampY(newYScale);
    m_canvas.SetRequestedView(v);
    m_history.Record(before, v);
    m_canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
}

void PointerController::ZoomLevelDialog(ZoomAxis axis)
{
    const QString title = axis == ZoomAxis::Time ? QStringLiteral("Change Zoom level for time axis")
                                                 : QStringLiteral("Change Zoom level for Y axis");
    const auto text =
        m_canvas.host().ports().inputText(title, QStringLiteral("Please enter Zoom Level [%]:"), QStringLiteral("100"));
    if (!text)
        return;
    int level = 0;
    // A level of 0 is rejected because the next line divides by it.
    if (!tryParseInteger(text->toStdString(), level) || level == 0)
        return;
    // Percent becomes units per pixel: 200% gives 0.5.
    const double scale = 1.0 / (level * 0.01);
    const ViewParams &v = m_canvas.requestedView();
    if (axis == ZoomAxis::Time)
        SetScales(v.yScale, scale);
    else
        SetScales(scale, v.xScale);
}

void PointerController::GoTo(const ViewParams &view)
{
    // No history record here, so stepping back or forward adds no entries.
    m_canvas.SetRequestedView(view);
    m_canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    UpdateReadout();
}

bool PointerController::ViewBack()
{
    const auto view = m_history.Back(m_canvas.requestedView());
    if (view)
        GoTo(*view);
    return view.has_value();
}

bool PointerController::ViewForward()
{
    const auto view = m_history.Forward(m_canvas.requestedView());
    if (view)
        GoTo(*view);
    return view.has_value();
}

void PointerController::UpdateReadout()
{
    ViewParams v = m_canvas.requestedView();
    // Guards the divisions below: a zero time scale becomes 1.
    if (v.xScale == 0) {
        v.xScale = 1.0;
        m_canvas.SetRequestedView(v);
    }
    // A scale is shown as 100/scale percent: an xScale of 0.5 reads as 200%.
    const QString time = QStringLiteral("T: ") + QString::number(Trunc(100 / v.xScale + 0.5)) +
                         QStringLiteral("% at ") + FormatSeconds(Trunc(TimeAt(m_prevX) + 0.5));
    const QString value = QStringLiteral("Y: ") + QString::number(Trunc(100 / v.yScale + 0.5)) +
                          QStringLiteral("% at ") + QString::number(Trunc(ValueAt(m_prevY) + 0.5));
    m_canvas.host().setReadout(1, time);
    m_canvas.host().setReadout(2, value);
}

// ---------------------------------------------------------------- rubber band

void PointerController::RubberBand(int x, int y)
{
    const BandRect n = BandRect::Between(m_anchorX, m_anchorY, x, y);
    // The pointer up-right or down-left of the anchor gives the north-east/south-west arrows.
    const bool neSw = (x < m_anchorX && y > m_anchorY) || (x > m_anchorX && y < m_anchorY);
    m_shape = neSw ? PointerShape::SizeNeSw : PointerShape::SizeNwSe;
    const ViewParams view = m_canvas.requestedView();
    BandMarks drawn;
    m_canvas.DrawOnControl(
        [&](QImage &layer) {
            // The previous band is erased before the new one is drawn, so only one band shows.
            if (m_band)
                EraseBand(layer, *m_band);
            drawn = DrawBand(layer, n, view);
        },
        {});
    // Kept so that the next call can erase exactly what this one drew.
    m_band = drawn;
    // The next full redraw clears what the band touched.
    m_canvas.DrawOnControl([](QImage &) {}, drawn.touched());
    m_bandShown = true;
}

} // namespace runscope
