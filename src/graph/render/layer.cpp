#include "layer.h"

#include "pixelmemory.h"

namespace runscope {

namespace {

QImage ZeroedImage(int width, int height, qsizetype bytesPerLine, QImage::Format format)
{
    auto *memory = new PixelMemory(
        AllocateZeroedPixels(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(height)));
    QImage image(
        static_cast<uchar *>(memory->pixels), width, height, bytesPerLine, format,
        [](void *info) {
            auto *m = static_cast<PixelMemory *>(info);
            FreePixels(*m);
            delete m;
        },
        memory);
    return image;
}

} // namespace

QImage NewLayerImage(int width, int height, bool transparentWhite)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // Transparent is all zero bits: zeroed memory needs no fill, and costs nothing where
    // nothing is drawn. The opaque background has no alpha to keep (and an opaque source
    // paints without blending); it is filled with white.
    QImage image = ZeroedImage(width, height, qsizetype(width) * 4,
                               transparentWhite ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (!transparentWhite)
        image.fill(Qt::white);
    return image;
}

QImage NewCoverageImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    // Rows on 32-bit boundaries, as the painter expects of every image.
    return ZeroedImage(width, height, (qsizetype(width) + 3) & ~qsizetype(3), QImage::Format_Alpha8);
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
        image = m_kind == Kind::Coverage ? NewCoverageImage(width, height)
                                         : NewLayerImage(width, height, m_kind == Kind::Colors);
        content = m_kind == Kind::Opaque ? image.rect() : QRect();
        exact.clear();
    }
}

} // namespace runscope
