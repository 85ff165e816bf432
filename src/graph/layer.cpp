#include "layer.h"

#include <cstdlib>
#include <new>

namespace runscope {

QImage NewLayerImage(int width, int height, bool transparentWhite)
{
    if (width <= 0 || height <= 0)
        return QImage();
    if (!transparentWhite) {
        // Opaque: no alpha to keep, and an opaque source paints without blending.
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
    // Transparent is all zero bits. Zeroed memory from the system comes untouched, so a
    // layer costs memory only where something is drawn on it, and nothing to fill.
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    void *bits = std::calloc(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height), 1);
    if (!bits)
        throw std::bad_alloc();
    return QImage(static_cast<uchar *>(bits), width, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied,
                  [](void *memory) { std::free(memory); }, bits);
}

void ClearRects(QImage &image, const std::vector<QRect> &rects)
{
    if (rects.empty() || image.isNull())
        return;
    QPainter painter(&image);
    for (const QRect &r : rects)
        FillWhite(painter, r.intersected(image.rect()), true);
}

void FillWhite(QPainter &painter, const QRect &rect, bool transparentWhite)
{
    if (!transparentWhite) {
        painter.fillRect(rect, Qt::white);
        return;
    }
    const auto mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect, Qt::transparent);
    painter.setCompositionMode(mode);
}

void Layer::ensureSizeLocked(int width, int height)
{
    if (image.width() != width || image.height() != height) {
        image = NewLayerImage(width, height, m_transparentWhite);
        content = m_transparentWhite ? QRect() : image.rect();
    }
}

} // namespace runscope
