#pragma once
// The channel lines, set pixel by pixel. A line at the fit view of a long run is a dense
// zigzag of short steps; QPainter spends most of a redraw setting up each of those steps
// (path conversion, clipping in floating point, span buffers flushed through the blend
// functions). This draws a polyline of integer points with a one-pixel, solid, opaque,
// square-capped and not antialiased pen straight into the image, choosing the very pixels
// that QPainter's aliased one-pixel stroke chooses: the same fixed-point stepping, the same
// half-pixel caps at the open ends and where a line turns back on itself, the same rules
// for the pixel where two steps meet (drawn once, a corner pixel added where the steps
// would leave a hole). A test compares both on random polylines pixel for pixel.

#include <QImage>
#include <QPoint>

#include <cstddef>
#include <cstdint>

namespace runscope {

// The pixels of an image, taken before a painter begins on it, so that painting and direct
// writes meet in the same buffer: 32-bit pixels of an ARGB32 (premultiplied) or RGB32
// image, or 8-bit coverage of an Alpha8 one.
template <typename Value> struct PixelTargetOf {
    Value *bits = nullptr;
    std::ptrdiff_t stride = 0; // pixels per row
    int width = 0, height = 0;
    static PixelTargetOf Of(QImage &image)
    {
        PixelTargetOf t;
        t.bits = reinterpret_cast<Value *>(image.bits()); // detaches now, not under a painter
        t.stride = image.bytesPerLine() / std::ptrdiff_t(sizeof(Value));
        t.width = image.width();
        t.height = image.height();
        return t;
    }
};
using PixelTarget = PixelTargetOf<std::uint32_t>;
using CoverageTarget = PixelTargetOf<std::uint8_t>;

// Draws the polyline through `points` in `color` (an opaque premultiplied pixel value, or
// full coverage, 255). Returns false, drawing nothing, when a point lies outside
// 0 .. width, 0 .. height, where the painter would clip the steps first, or the image is
// wider or taller than 16384 pixels; the caller then lets the painter draw it.
bool DrawAliasedPolyline(const PixelTarget &target, const QPoint *points, std::size_t count, std::uint32_t color);
bool DrawAliasedPolyline(const CoverageTarget &target, const QPoint *points, std::size_t count,
                         std::uint8_t coverage = 255);

} // namespace runscope
