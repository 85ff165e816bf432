#include "layer.h"

namespace runscope {

QImage NewLayerImage(int width, int height, bool transparentWhite)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(transparentWhite ? QColor(Qt::transparent) : QColor(Qt::white));
    return image;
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
