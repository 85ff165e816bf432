#include "layer.h"

#include "pixelmemory.h"

namespace runscope {

QImage NewLayerImage(int width, int height, bool transparentWhite)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // Transparent is all zero bits: zeroed memory needs no fill, and costs nothing where
    // nothing is drawn. The opaque background has no alpha to keep (and an opaque source
    // paints without blending); it is filled with white.
    const qsizetype bytesPerLine = qsizetype(width) * 4;
    auto *memory = new PixelMemory(
        AllocateZeroedPixels(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height)));
    QImage image(
        static_cast<uchar *>(memory->pixels), width, height, bytesPerLine,
        transparentWhite ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32,
        [](void *info) {
            auto *m = static_cast<PixelMemory *>(info);
            FreePixels(*m);
            delete m;
        },
        memory);
    if (!transparentWhite)
        image.fill(Qt::white);
    return image;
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
