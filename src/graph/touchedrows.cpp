/*
 * Records, per band of kBandWidth columns, the rows that painting may have touched, and later
 * zeroes just those rows of each band in a layer image. addRows does the bookkeeping for segments
 * and rectangles and keeps m_bounds as their union. clear reads both of these.
 */
#include "touchedrows.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace runscope {

// The bands keep their count and are only emptied.
void TouchedRows::reset()
{
    for (Rows &r : m_bands)
        r = Rows{};
    m_bounds = QRect();
}

void TouchedRows::addRows(int firstColumn, int lastColumn, int top, int bottom)
{
    // Ranges wholly left of or above the image, or inverted ones, are dropped. The left and top
    // are clamped to 0, while the right and bottom are left for clear to clip.
    if (lastColumn < 0 || bottom < 0 || firstColumn > lastColumn || top > bottom)
        return;
    firstColumn = std::max(firstColumn, 0);
    top = std::max(top, 0);
    // Example: columns 30 to 40 touch bands 1 and 2.
    const auto lastBand = static_cast<std::size_t>(lastColumn / kBandWidth);
    if (m_bands.size() <= lastBand)
        m_bands.resize(lastBand + 1);
    for (auto b = static_cast<std::size_t>(firstColumn / kBandWidth); b <= lastBand; ++b) {
        Rows &r = m_bands[b];
        if (r.bottom < r.top) {
            r.top = top;
            r.bottom = bottom;
        } else {
            r.top = std::min(r.top, top);
            r.bottom = std::max(r.bottom, bottom);
        }
    }
    m_bounds |= QRect(QPoint(firstColumn, top), QPoint(lastColumn, bottom));
}

void TouchedRows::addSegment(QPoint a, QPoint b)
{
    addRows(std::min(a.x(), b.x()) - 1, std::max(a.x(), b.x()) + 1, std::min(a.y(), b.y()) - 1,
            std::max(a.y(), b.y()) + 1);
}

void TouchedRows::addRect(const QRect &rect)
{
    if (!rect.isEmpty())
        addRows(rect.left(), rect.right(), rect.top(), rect.bottom());
}

void TouchedRows::clear(QImage &image) const
{
    if (image.isNull() || m_bounds.isEmpty())
        return;
    // Other formats get a QPainter fill of the whole bounds; Source mode writes transparent
    // instead of blending it.
    if (image.depth() != 32 || !image.hasAlphaChannel()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(m_bounds, Qt::transparent);
        return;
    }
    // Transparent is all zero bits in the 32-bit formats with alpha.
    const int width = image.width();
    const int height = image.height();
    const auto bytesPerLine = static_cast<std::size_t>(image.bytesPerLine());
    uchar *bits = image.bits();
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        const Rows &r = m_bands[b];
        const int x0 = static_cast<int>(b) * kBandWidth;
        // Whole 16-column bands are zeroed, cut at the image's right edge and its last row. top is
        // at least 0 because addRows clamps it.
        if (r.bottom < r.top || x0 >= width)
            continue;
        const int x1 = std::min(x0 + kBandWidth, width);
        const int y1 = std::min(r.bottom, height - 1);
        for (int y = r.top; y <= y1; ++y)
            std::memset(bits + static_cast<std::size_t>(y) * bytesPerLine + static_cast<std::size_t>(x0) * 4, 0,
                        static_cast<std::size_t>(x1 - x0) * 4);
    }
}

} // namespace runscope
