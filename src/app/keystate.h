#pragma once
// The modifiers of the frame's last key event: its key preview records them, and the parts
// that act on a selection read Ctrl from here.

namespace runscope {

struct KeyState {
    bool ctrl = false;
};

} // namespace runscope
