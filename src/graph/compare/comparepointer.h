#pragma once
// A compare window's pointer event handed to one member graph window's pointer controller,
// as that window would take it itself: press, move and release, without the read-out (the
// compare window has none) and without the redraws, which the compare window asks for.

#include "comparecomposition.h"
#include "graph/pointer/pointercontroller.h"

namespace runscope {

// True when the member reports that its view changed and it needs a redraw.
bool ForwardToMember(PointerController &member, const ComparePointerEvent &event);

} // namespace runscope
