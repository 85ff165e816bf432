#pragma once
// The compare window without its widget: it drives the member graph windows (sizes them
// like itself, hands them pointer events, gives clashing channels different colours) and
// composes their layers into one picture whenever they have drawn. It draws no curve of
// its own and owns nothing of the runs. TCompareForm shows it; runscope-cli compare and
// tests use it directly. Qt Core and Gui only; user-interface thread.

#include "comparecolors.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/pointer/pointercontroller.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

namespace runscope {

// What a compare window needs from the program around it: its members (the compared runs'
// graph windows), their activity flags, their colours, and the tree marks.
class CompareHost {
public:
    virtual ~CompareHost() = default;
    virtual int memberCount() const = 0;
    // Member i's graph window; one is opened for the run when it has none (nullptr if that
    // fails). An action, not a look-up: the compare window calls it where it drives members.
    virtual GraphCanvas *ensureMemberWindow(int i) = 0;
    // Member i's graph window when one is open; opens nothing.
    virtual GraphCanvas *openMember(int i) const = 0;
    // The member takes part in pointer interaction (its compare-run node is active).
    virtual bool memberActive(int) const { return true; }
    // Member i's channel colour changes in its run record and its window.
    virtual void setMemberChannelColor(int i, int channel, std::uint32_t color) = 0;
    // Member i's window is made `size` large in its drawing area.
    virtual void sizeMember(int i, QSize size) = 0;
    // Lets pending window messages run (the members resize and ask for redraws).
    virtual void processEvents() {}
    // Label mode: no rubber band.
    virtual bool labelMode() const { return false; }
    virtual void markNodeActive() {}
    virtual void markNodeInactive(bool /*closing*/) {}
    // The window has closed: its tree record forgets it. The last call the window makes.
    virtual void windowClosed() {}
};

// One pointer event as the compare window hands it to a member.
struct ComparePointerEvent {
    enum class Kind { Press, Move, Release };
    Kind kind = Kind::Press;
    QPoint pos;                            // picture (= member) coordinates
    Qt::MouseButton button = Qt::NoButton; // the button pressed or released
    Qt::MouseButtons buttons;              // the buttons held
    Qt::KeyboardModifiers modifiers;
    double seconds = 0; // the press's clock, for the double click
};

// Hands one event to one member's pointer handling; true when the member reports that it
// needs a redraw. Connected to the graph window's pointer controller by the window.
using MemberPointerHook = std::function<bool(GraphCanvas &member, const ComparePointerEvent &event)>;
// The pointer shape a member shows after taking an event (hand, move or resize arrows);
// nothing when it has none to tell.
using MemberShapeHook = std::function<std::optional<PointerShape>(GraphCanvas &member)>;

class CompareComposition : public QObject {
    Q_OBJECT
public:
    // The host must outlive the composition.
    explicit CompareComposition(CompareHost &host, QObject *parent = nullptr);
    ~CompareComposition() override;

    void SetPointerHook(MemberPointerHook hook) { m_pointerHook = std::move(hook); }
    void SetShapeHook(MemberShapeHook hook) { m_shapeHook = std::move(hook); }

    // Opening the window: one cleared drawn flag per member, the colours assigned, ready.
    void Open();
    // Where the window's failures are shown: the user ports of the first open member's
    // window; nullptr when none is open.
    UserPorts *ports() const;
    bool notReady() const { return m_notReady; }

    // The picture's size (ImagePanelResize): the bitmap follows at once; the members are
    // sized at the DrawResizeTimer tick 500 ms after the last resize.
    void SetPictureSize(QSize size);
    QSize PictureSize() const { return m_picture.size(); }
    // The composed picture.
    const QImage &picture() const { return m_picture; }

    // A graph window has drawn all its shown layers.
    void MemberDrawn(const GraphCanvas *window);
    // Builds the picture; `topMember`'s layers go on top (nullptr: member order).
    void Compose(const GraphCanvas *topMember);
    // DrawResizeTimer's tick: sizes the members, then composes.
    void DrawResizeTimerTimer();
    bool DrawResizeTimerActive() const { return DrawResizeTimer.isActive(); }
    int DrawResizeTimerInterval() const { return DrawResizeTimer.interval(); }

    // Pointer events of the picture.
    void Press(const ComparePointerEvent &event);
    void Move(const ComparePointerEvent &event);
    void Release(const ComparePointerEvent &event);
    void Leave();
    bool buttonDown() const { return m_buttonDown; }
    // The rubber band the window shows over the picture (empty when none).
    QRect band() const { return m_band; }
    // While a button is held: the pointer shape of the first active member, which the
    // window shows; nothing otherwise (the window shows the shape it had before the press).
    std::optional<PointerShape> dragShape() const { return m_dragShape; }

    // FormClose: no more composing; the tree record forgets the window.
    void Close();
    bool closing() const { return m_compareClosing; }

Q_SIGNALS:
    // The picture or the band changed: repaint.
    void PictureChanged();

private:
    void restartTimer(int ms);
    // Hands the event to every active member; with `redrawAtOnce` each member that reports
    // a changed view gets an immediate full redraw.
    struct Handed {
        bool redraw = false;
        bool allActive = true;
        std::optional<PointerShape> shape; // the first active member's
    };
    Handed HandToActiveMembers(const ComparePointerEvent &event, bool redrawAtOnce);

    CompareHost &m_host;
    MemberPointerHook m_pointerHook;
    MemberShapeHook m_shapeHook;
    std::optional<PointerShape> m_dragShape;
    QImage m_picture;
    std::vector<bool> m_memberDrawn;
    bool m_notReady = true;
    bool m_resizeMembers = false;
    bool m_buttonDown = false;
    bool m_leftBand = false;
    bool m_compareClosing = false;
    QPoint m_down, m_prev;
    QRect m_band;
    QTimer DrawResizeTimer;
};

} // namespace runscope
