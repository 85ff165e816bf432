#pragma once
// The drawing pass of the activity channel: each job of the command log as a coloured
// box with its caption in its lane near the bottom, with dashed start and end markers
// from near the top of the graph down to the box. Pure: an image in, pixels out.

#include "drawparams.h"
#include "touchedrows.h"

#include <logdata/rundata.h>

#include <QImage>
#include <QString>

#include <atomic>

namespace runscope {

// Layout (pixels).
inline constexpr int kLaneHeight = 24;
inline constexpr int kLaneBaseFromBottom = 48; // lane 0's base row is H - 48
inline constexpr int kBoxAbove = 6;            // box from base - 6 ...
inline constexpr int kBoxBelow = 12;           // ... to base + 12 (18 rows)
inline constexpr int kMarkerTopFromBottom = 54;

// First row of the dashed markers for a layer of height H.
int ActivityMarkerTop(int height);
// Base row of a lane.
inline int ActivityLaneBase(int height, int lane)
{
    return height - lane * kLaneHeight - kLaneBaseFromBottom;
}
// The caption: a blank, the name and, when any of the first ten info texts is neither
// empty nor "0", those texts in parentheses joined with ", ".
QString ActivityCaption(const TaskData &task);

// Draws the activities on `image` (width x height, the caller holds its lock). The pass
// first makes the image transparent: all of it, or only `dirty` when the caller knows the
// rest is. What it paints goes into `touched` when given.
PassOutcome DrawActivityPass(QImage &image, const ActivityList &activities, DrawingParameters params,
                             const std::atomic<bool> &cancel, TouchedRows *touched = nullptr,
                             const TouchedRows *dirty = nullptr);

} // namespace runscope
