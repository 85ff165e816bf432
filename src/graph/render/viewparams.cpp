/*
 * Turns a view into whole data units and builds the views of the fit commands, where each scale is
 * the shown range divided by the panel's pixels.
 */
#include "viewparams.h"

#include <cmath>

namespace runscope {

namespace {
// Cuts toward zero. Infinities map to the int64 extremes by their sign, and NaN fails both tests
// and gives 0.
std::int64_t cutToDataUnit(double v)
{
    if (!std::isfinite(v))
        return v > 0 ? INT64_MAX : (v < 0 ? INT64_MIN : 0);
    return static_cast<std::int64_t>(std::trunc(v));
}
} // namespace

DataRect ViewRectOf(const ViewParams &view, int width, int height)
{
    DataRect r;
    r.left = cutToDataUnit(view.xOffset);
    r.right = cutToDataUnit(width * view.xScale + view.xOffset);
    r.bottom = cutToDataUnit(view.yOffset);
    r.top = cutToDataUnit(height * view.yScale + view.yOffset);
    return r;
}

ViewParams FitWindowView(const ViewParams &current, double totalSeconds, double yRangeLow, double yRangeHigh, int width,
                         int height)
{
    if (width <= 0 || height <= 0)
        return current;
    // Example: a 3600 s run on a 720 px wide panel gives 5 s per pixel, with the left edge at 0 s.
    return ViewParams{0.0, yRangeLow, totalSeconds / width, (yRangeHigh - yRangeLow) / height};
}

ViewParams MaxYView(const ViewParams &current, double totalSeconds, double yRangeLow, int width, int height)
{
    return FitWindowView(current, totalSeconds, yRangeLow, kMaxYTop, width, height);
}

} // namespace runscope
