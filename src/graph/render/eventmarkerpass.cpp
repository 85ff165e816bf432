/*
 * Paints event markers as short bars in a lane placed from the activity lanes' geometry. Each
 * marker within the run and near the image becomes a filled three-column bar, and its rectangle is
 * added to the touched rows when given.
 */
#include "eventmarkerpass.h"

#include "activitypass.h"

#include <QPainter>

#include <cmath>

namespace runscope {

int EventMarkerLaneTop(int height)
{
    // Two rows below the bottom of lane 0's box.
    return ActivityLaneBase(height, 0) + kBoxBelow + 2;
}

void DrawEventMarkers(QImage &image, const std::vector<TimeMarker> &markers, const DrawingParameters &params,
                      std::int64_t lastSecond, TouchedRows *touched)
{
    if (markers.empty())
        return;
    // A zero scale counts as 1, so the column division never divides by zero.
    const double xScale = params.view.xScale == 0 ? 1.0 : params.view.xScale;
    const int top = EventMarkerLaneTop(image.height());
    QPainter painter(&image);
    for (const TimeMarker &m : markers) {
        if (m.seconds < 0 || m.seconds > lastSecond)
            continue; // outside the run
        // Column from seconds, truncated toward zero: 120 s at offset 0 and 2 s a pixel gives
        // column 60.
        const int x = static_cast<int>(std::trunc((double(m.seconds) - params.view.xOffset) / xScale));
        // Bars partly off the image are still drawn; the painter cuts them at its edges.
        if (x < -kMarkerHalfWidth || x > image.width() + kMarkerHalfWidth)
            continue;
        const QRect bar(x - kMarkerHalfWidth, top, 2 * kMarkerHalfWidth + 1, kMarkerLaneHeight);
        const std::uint32_t c = m.color;
        painter.fillRect(bar, QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        if (touched)
            touched->addRect(bar);
    }
}

} // namespace runscope
