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

// The pixels of an ARGB32 (premultiplied) or RGB32 image, taken before a painter begins on
// it, so that painting and direct writes meet in the same buffer.
struct PixelTarget {
    std::uint32_t *bits = nullptr;
    std::ptrdiff_t stride = 0; // pixels per row
    int width = 0, height = 0;
    static PixelTarget Of(QImage &image);
};

// Draws the polyline through `points` in `color` (an opaque premultiplied pixel value).
// Returns false, drawing nothing, when a point lies outside 0 .. width, 0 .. height, where
// the painter would clip the steps first, or the image is wider or taller than 16384
// pixels; the caller then lets the painter draw it.
bool DrawAliasedPolyline(const PixelTarget &target, const QPoint *points, std::size_t count, std::uint32_t color);

} // namespace runscope
