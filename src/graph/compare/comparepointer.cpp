/*
 * Translates a compare pointer event into calls on one member's pointer controller. Modifiers
 * become PointerModifiers, and only the left and right buttons map to a PointerButton. A press or
 * release with any other button returns false without reaching the member, while every move is
 * passed on. A release always resets the member's shape, whatever the button.
 */
#include "comparepointer.h"

namespace runscope {

bool ForwardToMember(PointerController &member, const ComparePointerEvent &event)
{
    const PointerModifiers mods{event.modifiers.testFlag(Qt::ShiftModifier),
                                event.modifiers.testFlag(Qt::ControlModifier),
                                event.modifiers.testFlag(Qt::AltModifier)};
    const int x = event.pos.x();
    const int y = event.pos.y();
    std::optional<PointerButton> button;
    if (event.button == Qt::LeftButton)
        button = PointerButton::Left;
    else if (event.button == Qt::RightButton)
        button = PointerButton::Right;
    switch (event.kind) {
    case ComparePointerEvent::Kind::Press:
        return button && member.Press(*button, x, y, mods, event.seconds);
    case ComparePointerEvent::Kind::Move:
        return member.Move(x, y, mods);
    case ComparePointerEvent::Kind::Release: {
        const bool redraw = button && member.Release(*button, x, y, mods);
        // The member's own window shows the cross-hair again when the pointer comes back.
        member.ResetShape();
        return redraw;
    }
    }
    // Reached only for a kind value outside the enum's three cases.
    return false;
}

} // namespace runscope
