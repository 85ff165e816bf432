#pragma once
// Fewer vertices for the same line. When a view puts many samples in one pixel column, the
// solid polyline through them runs up and down inside that column many times. The run's
// first two and last two points, with its lowest and highest point in between, give a
// polyline through the same points (every dropped point lies on the column's span) whose
// segments into and out of the column are the very same, so the line's look does not change
// while the painter has a few points per column to draw instead of dozens.
// Only for solid lines: a dotted pattern follows the length of the path.

#include <QPoint>

#include <cstddef>

namespace runscope {

// Collapses every run of more than six consecutive points sharing an x to: its first two
// points, its highest and lowest point (each visited as a turning point), its last two
// points. Works in place; returns the new count.
std::size_t CollapseColumnRuns(QPoint *points, std::size_t count);

} // namespace runscope
