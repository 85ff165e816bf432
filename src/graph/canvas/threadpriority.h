#pragma once
// Drawing threads yield to the user-interface thread: on a machine with fewer cores than
// shown channels, a window must still answer the pointer while its layers draw.

namespace runscope {

// Lowers the priority of the calling thread a little (best effort; no error when the
// system refuses).
void LowerCurrentThreadPriority();

} // namespace runscope
