#pragma once
// What the pointer does on a graph window, without the widget: panning, the rubber band
// and its zoom, the wheel, stretching the axes, the double-click scale shortcuts, the
// read-out of the status bar, the zoom-level dialogs, data point labels, the area under a
// curve and the colour pick. The window's handlers translate Qt events into the *Event
// operations; a compare window calls Press, Move and Release directly. The modes, the
// status panels and the dialogs come through the canvas's host.
//
//   PointerController pointer(canvas);
//   pointer.PressEvent(PointerButton::Left, x, y, mods, seconds);   // button down
//   pointer.MoveEvent(x, y, mods);                                  // pointer moved
//   pointer.ReleaseEvent(PointerButton::Left, x, y, mods);          // button up
//   pointer.WheelEvent(120, mods);                                  // one notch away
// User-interface thread only.

#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/viewhistory.h"
#include "rubberband.h"

#include <QString>

#include <limits>
#include <optional>

namespace runscope {

enum class PointerButton { Left, Right };

struct PointerModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// The platform's standard shapes: cross-hair, hand, four-way move, and the two diagonal
// resize arrows (north-east/south-west, north-west/south-east).
enum class PointerShape { Cross, Hand, Move, SizeNeSw, SizeNwSe };
// The platform's cursor of a shape.
Qt::CursorShape CursorShapeOf(PointerShape shape);

enum class ZoomAxis { Time, Value };

// The view commands of the keyboard: the arrows pan, + and - zoom, Home fits the run.
enum class GraphKey { PanLeft, PanRight, PanUp, PanDown, ZoomIn, ZoomOut, Fit };

// The wheel's turn in a wheel event's angle delta: the vertical amount, or the horizontal
// one when there is none, because Qt's X11 and Windows platforms deliver Alt with the
// vertical wheel as a horizontal turn.
constexpr int WheelTurn(int horizontal, int vertical)
{
    return vertical != 0 ? vertical : horizontal;
}

class PointerController {
public:
    explicit PointerController(GraphCanvas &canvas) : m_canvas(canvas) {}

    // --- the three operations; each returns whether the view changed and a redraw is due.
    // `seconds` is the clock of the press (seconds with fractions) for the double click.
    bool Press(PointerButton button, int x, int y, PointerModifiers mods, double seconds);
    bool Move(int x, int y, PointerModifiers mods);
    bool Release(PointerButton button, int x, int y, PointerModifiers mods);
    void Leave();

    // --- what the window's handlers do with them ---
    // Ignored during the colour pick; the result is not used (labels redraw themselves).
    void PressEvent(PointerButton button, int x, int y, PointerModifiers mods, double seconds);
    // An immediate full redraw when due, then the read-out.
    void MoveEvent(int x, int y, PointerModifiers mods);
    // An immediate full redraw with recalculation when due; the pointer becomes the cross-hair.
    void ReleaseEvent(PointerButton button, int x, int y, PointerModifiers mods);
    // The wheel (delta as the platform reports it, 120 = one notch away from the user).
    // Returns whether the event was handled (only while the pointer is over the graph).
    bool WheelEvent(int delta, PointerModifiers mods);
    // A view command of the keyboard, through the same view arithmetic as the pointer:
    // the arrows pan by a tenth of the graph, + and - zoom about its centre as one notch of
    // the wheel does there (Ctrl: values only, Alt: time only), Home fits the run.
    void KeyCommand(GraphKey key, PointerModifiers mods);

    // --- view ---
    void PanBy(int dx, int dy);
    void SetScales(double newYScale, double newXScale);
    // The zoom-level dialog of status panel 1 (time) or 2 (value).
    void ZoomLevelDialog(ZoomAxis axis);
    // Runs a scale command ("Scale 1 to 1" ...) and keeps the view it left in the history.
    template <typename F> void ScaleCommand(F &&command)
    {
        const ViewParams before = m_canvas.requestedView();
        command();
        m_history.Record(before, m_canvas.requestedView());
        UpdateReadout();
    }
    // Steps through the views left behind (false when there is none that way).
    bool ViewBack();
    bool ViewForward();
    const ViewHistory &history() const { return m_history; }

    // --- read-out ---
    void UpdateReadout();
    // Every shown channel's value at the pointer's time, one line each after the time:
    // "Pump A pressure: 123.4", with the unit where the caption has one.
    QString ValuesAtPointer() const;

    // --- labels, area, colour pick ---
    // `channelFilter`: -1 for every channel, else that channel only. True when a label was
    // added or an existing one edited.
    bool AddLabelAt(const QString &text, int x, int y, int channelFilter = -1);
    bool RemoveLatestLabel();
    int NearestChannel() const;

    // --- state (tests, the command line) ---
    bool leftDown() const { return m_leftDown; }
    bool rightDown() const { return m_rightDown; }
    bool pointerInside() const { return m_pointerInside; }
    bool bandShown() const { return m_bandShown; }
    bool panned() const { return m_panned; }
    PointerShape shape() const { return m_shape; }
    // The drag another window handed over has ended: the cross-hair again.
    void ResetShape() { m_shape = PointerShape::Cross; }
    int areaChannel() const { return m_areaChannel; }
    QPoint prev() const { return {m_prevX, m_prevY}; }
    GraphCanvas &canvas() { return m_canvas; }

private:
    struct Nearest {
        int channel = -1;
        std::ptrdiff_t index = -1;
    };
    // The shown channel (matching the filter, 13 excluded, with samples) whose sample for t
    // is nearest to v; NaN samples skipped, the lower channel on equal distance.
    Nearest NearestSample(std::int32_t t, double v, int channelFilter) const;
    bool labelMode() const;
    bool areaMode() const { return m_canvas.host().areaMode(); }
    int Hc() const { return m_canvas.PanelSize().height(); }
    int Wc() const { return m_canvas.PanelSize().width(); }
    double TimeAt(int x) const;
    double ValueAt(int y) const;
    std::int32_t WholeSecondAt(int x) const;
    void RubberBand(int x, int y);
    // The wheel's zoom by `f` about (x, y): Ctrl keeps the time axis, Alt the value axis.
    void ZoomAbout(int x, int y, double f, PointerModifiers mods);
    void AreaStart(int x, int y);
    void AreaEnd(int x, int y);
    void PanAllWindows(int dx, int dy);
    void GoTo(const ViewParams &view);

    GraphCanvas &m_canvas;
    ViewHistory m_history;

    bool m_leftDown = false;
    bool m_rightDown = false;
    bool m_pointerInside = false;
    bool m_shiftHeld = false;
    int m_anchorX = 0, m_anchorY = 0;
    int m_prevX = 0, m_prevY = 0;
    bool m_bandShown = false;
    bool m_panned = false;
    double m_lastPressTime = -std::numeric_limits<double>::infinity();
    std::optional<BandMarks> m_band; // what the last band drawing put on the control layer
    ViewParams m_viewAtPress;
    PointerShape m_shape = PointerShape::Cross;

    int m_areaChannel = -1;
    std::int32_t m_areaStartSeconds = 0, m_areaEndSeconds = 0;
    std::ptrdiff_t m_areaStartIndex = 0, m_areaEndIndex = 0;
    int m_areaStartX = 0, m_areaStartY = 0;
};

} // namespace runscope
