#pragma once
// Waiting on the user-interface thread until graph windows have drawn: a local event loop
// woken by the windows' own reports (drawing finished, layers changed) and ended by a
// deadline. For code that drives no event loop of its own: runscope-cli, tests and
// benchmarks.

#include <vector>

namespace runscope {

class GraphCanvas;

// Long enough for a week-long run on a slow machine; a wait that reaches it has hung.
inline constexpr int kDrawingDeadlineMs = 10 * 60 * 1000;

// Every window has drawn all its shown layers and its "drawing finished" report has been
// delivered. False when the deadline came first.
bool WaitUntilDrawn(const std::vector<GraphCanvas *> &canvases, int deadlineMs = kDrawingDeadlineMs);
bool WaitUntilDrawn(GraphCanvas &canvas, int deadlineMs = kDrawingDeadlineMs);

// A redraw request waiting for the draw tick has been carried out. False when the deadline
// came first.
bool WaitUntilRequestCarriedOut(GraphCanvas &canvas, int deadlineMs = kDrawingDeadlineMs);

} // namespace runscope
