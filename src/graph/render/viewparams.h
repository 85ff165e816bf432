#pragma once
// The view of a graph window: which time and value range the panel shows, the scale
// limits, and the arithmetic every view command shares. Pure functions, no window.

#include <cstdint>

namespace runscope {

// Pixel (x, y) of a panel of height H stands for time x * xScale + xOffset and value
// (H - y) * yScale + yOffset.
struct ViewParams {
    double xOffset = 0.0; // seconds at the left edge
    double yOffset = 0.0; // value at the bottom edge
    double xScale = 1.0;  // seconds per pixel
    double yScale = 1.0;  // value units per pixel
    bool operator==(const ViewParams &) const = default;
};

inline constexpr double kMinScale = 1.0 / 140.0;
inline constexpr double kMaxYScale = 2500.0;
inline constexpr double kMaxYTop = 29000.0;
inline constexpr ViewParams kDefaultView{0.0, -22.0, 1.0, 1.0};

// A view in data units; each edge cut toward zero.
struct DataRect {
    std::int64_t left = 0;   // seconds
    std::int64_t right = 0;  // seconds
    std::int64_t bottom = 0; // value
    std::int64_t top = 0;    // value
    bool operator==(const DataRect &) const = default;
};

// The view as a rectangle in data units for a layer of width x height pixels.
DataRect ViewRectOf(const ViewParams &view, int width, int height);

// "Scale To Fit Window": the whole run over the value range fills the panel.
// Unchanged view when the panel has no area.
ViewParams FitWindowView(const ViewParams &current, double totalSeconds, double yRangeLow, double yRangeHigh, int width,
                         int height);
// "Scale To Max Y": as the fit, but the value axis reaches up to kMaxYTop.
ViewParams MaxYView(const ViewParams &current, double totalSeconds, double yRangeLow, int width, int height);

// Pixel column of a time and pixel row of a value (H the panel height).
inline double ColumnOf(const ViewParams &v, double seconds)
{
    return (seconds - v.xOffset) / v.xScale;
}
inline double RowOf(const ViewParams &v, double value, int height)
{
    return height - (value - v.yOffset) / v.yScale;
}

} // namespace runscope
