#pragma once
// Layers onto the 32-bit picture the window paints, copies and prints. A coverage layer is
// composed with the very arithmetic of the painter's premultiplied source-over blend, as
// if its pixels were its colour times its coverage: the picture is the same, byte for
// byte, as one composed from layers of colours.

#include "layer.h"

#include <QImage>
#include <QRgb>

#include <cstdint>

namespace runscope {

// Each channel of `x` times `a` / 255, rounded to the nearest (the painter's BYTE_MUL).
inline QRgb ByteMul(QRgb x, std::uint32_t a)
{
    std::uint32_t t = (x & 0xFF00FF) * a;
    t = (t + ((t >> 8) & 0xFF00FF) + 0x800080) >> 8;
    t &= 0xFF00FF;
    std::uint32_t u = ((x >> 8) & 0xFF00FF) * a;
    u = u + ((u >> 8) & 0xFF00FF) + 0x800080;
    u &= 0xFF00FF00;
    return u | t;
}

// The premultiplied pixel of `color` (opaque) at `coverage`.
inline QRgb CoveredPixel(QRgb color, std::uint32_t coverage)
{
    return coverage == 255 ? color : ByteMul(color, coverage);
}

// A premultiplied pixel over another.
inline QRgb PixelOver(QRgb source, QRgb destination)
{
    const std::uint32_t alpha = qAlpha(source);
    return alpha == 255 ? source : source + ByteMul(destination, 255 - alpha);
}

// Composes the content of `layer` onto `target` (RGB32 or ARGB32 premultiplied; the layer
// at its top left corner). The caller holds the layer's lock.
void ComposeLayer(QImage &target, const Layer &layer);

// The layer as 32-bit pixels (ARGB32 premultiplied, RGB32 for the background): a copy.
// The caller holds the layer's lock.
QImage LayerPixels(const Layer &layer);

} // namespace runscope
