#pragma once
// The pinned labels of a graph canvas as the annotation store keeps them, and back: the
// labels and areas a window shows are saved from here and put back on a window that opens
// the run again. User-interface thread; the canvas must be ready (its run loaded).

#include "annotationstore.h"

#include <vector>

namespace runscope {

class GraphCanvas;

// The canvas's labels in the order they were pinned, each with the channel it sits on.
std::vector<PinnedLabel> pinnedLabelsOf(const GraphCanvas &canvas);

// Pins the labels again, each on its channel's thread, and redraws the channels that got
// one. A label whose channel has no samples, or equal to one already pinned, is skipped.
// Returns how many were pinned.
int restorePinnedLabels(GraphCanvas &canvas, const std::vector<PinnedLabel> &labels);

// Removes every label of the canvas and redraws their channels; false when there was none.
bool clearPinnedLabels(GraphCanvas &canvas);

} // namespace runscope
