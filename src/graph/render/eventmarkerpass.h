#pragma once
// Time-stamped events (error-log entries) as markers in a thin lane of their own just below
// the job band's lowest lane: a short bar at each event's time, in the event's colour.
// Pure: an image in, pixels out; drawn after the activities on their layer.

#include "drawparams.h"
#include "touchedrows.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace runscope {

struct TimeMarker {
    std::int64_t seconds = 0; // on the run's time axis
    std::uint32_t color = 0;  // 0x00BBGGRR
};

inline constexpr int kMarkerLaneHeight = 7;
inline constexpr int kMarkerHalfWidth = 1; // a bar three columns wide
// First row of the marker lane for a layer of height H: right under lane 0's box.
int EventMarkerLaneTop(int height);

// Draws the markers whose time lies within 0 .. lastSecond and whose column falls on the
// image; the rows painted go into `touched` when given. The image is not cleared.
void DrawEventMarkers(QImage &image, const std::vector<TimeMarker> &markers, const DrawingParameters &params,
                      std::int64_t lastSecond, TouchedRows *touched = nullptr);

} // namespace runscope
