/*
 * Composes a layer's content rectangle onto a 32-bit target. Non-coverage layers go through
 * QPainter::drawImage. Coverage layers are blended by hand, pixel by pixel from each coverage byte
 * and the layer colour, and then the exact pixels are written back. LayerPixels runs this on a
 * fresh transparent image to get a standalone 32-bit copy.
 */
#include "layercompose.h"

#include <QPainter>

#include <cstring>
#include <vector>

namespace runscope {

namespace {

void ComposeCoverage(QImage &target, const Layer &layer, const QRect &area)
{
    const QRgb color = layer.color;
    // The pixels kept as drawn are blended over what lies beneath before the coverage
    // pass writes there.
    std::vector<QRgb> exact;
    // The exact pixels are blended against the target before the coverage loop overwrites the
    // pixels beneath them; doing it afterwards would blend them over the coverage result.
    exact.reserve(layer.exact.size());
    for (const ExactPixel &e : layer.exact)
        if (area.contains(e.x, e.y))
            exact.push_back(PixelOver(e.value, reinterpret_cast<const QRgb *>(target.constScanLine(e.y))[e.x]));
    const int left = area.left(), width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        // Alpha8 holds one byte a pixel, the target four, so each pointer advances by its own
        // pixel size.
        const uchar *coverage = layer.image.constScanLine(y) + left;
        QRgb *to = reinterpret_cast<QRgb *>(target.scanLine(y)) + left;
        int x = 0;
        while (x < width) {
            // Most of a line layer is empty: eight pixels at a time where nothing is drawn.
            if (x + 8 <= width) {
                std::uint64_t eight = 0;
                // memcpy reads eight bytes at any alignment; all eight being zero leaves those
                // target pixels unchanged.
                std::memcpy(&eight, coverage + x, 8);
                if (eight == 0) {
                    x += 8;
                    continue;
                }
            }
            const std::uint32_t a = coverage[x];
            if (a == 255)
                to[x] = color;
            else if (a != 0)
                to[x] = ByteMul(color, a) + ByteMul(to[x], 255 - a);
            ++x;
        }
    }
    // This walk applies the same filter in the same order as the first, so the iterator stays
    // matched to its pixel.
    auto value = exact.begin();
    for (const ExactPixel &e : layer.exact)
        if (area.contains(e.x, e.y))
            reinterpret_cast<QRgb *>(target.scanLine(e.y))[e.x] = *value++;
}

} // namespace

void ComposeLayer(QImage &target, const Layer &layer)
{
    if (layer.content.isEmpty() || layer.image.isNull() || target.isNull())
        return;
    if (layer.kind() != Layer::Kind::Coverage) {
        QPainter p(&target);
        p.drawImage(layer.content.topLeft(), layer.image, layer.content);
        return;
    }
    // Clipped to both images, because the scanlines are read and written directly with no bounds
    // checks.
    const QRect area = layer.content.intersected(layer.image.rect()).intersected(target.rect());
    if (!area.isEmpty())
        ComposeCoverage(target, layer, area);
}

QImage LayerPixels(const Layer &layer)
{
    if (layer.kind() != Layer::Kind::Coverage)
        return layer.image.copy();
    // Composing onto all-zero pixels leaves exactly the layer's own premultiplied pixels.
    QImage pixels = NewLayerImage(layer.image.width(), layer.image.height(), true);
    ComposeLayer(pixels, layer);
    return pixels;
}

} // namespace runscope
