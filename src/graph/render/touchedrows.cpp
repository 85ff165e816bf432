/*
 * Records which rows were drawn in each vertical band of kBandWidth columns, plus one bounding
 * rectangle over everything, so that clear() can zero just those rows of an image. addRows,
 * addRect and addPolyline grow the per-band row spans and the bounds, and reset() empties both.
 * clear() walks the bands and writes zeros straight into the image memory. For formats where zero
 * bits are not transparent, it paints the bounds transparent instead.
 */
#include "touchedrows.h"

#include <QPainter>

#include <algorithm>
#include <cstring>
#include <limits>

namespace runscope {

void TouchedRows::reset()
{
    for (Rows &r : m_bands)
        r = Rows{};
    m_left = m_top = 0;
    m_right = m_bottom = -1;
}

void TouchedRows::addRows(int firstColumn, int lastColumn, int top, int bottom)
{
    // Spans wholly left of or above the image, or inverted, add nothing; spans only partly left or
    // above are clipped to 0 next.
    if (lastColumn < 0 || bottom < 0 || firstColumn > lastColumn || top > bottom)
        return;
    firstColumn = std::max(firstColumn, 0);
    top = std::max(top, 0);
    const auto lastBand = static_cast<std::size_t>(lastColumn / kBandWidth);
    // The band vector only grows; it keeps its size across reset().
    if (m_bands.size() <= lastBand)
        m_bands.resize(lastBand + 1);
    for (auto b = static_cast<std::size_t>(firstColumn / kBandWidth); b <= lastBand; ++b) {
        Rows &r = m_bands[b];
        r.top = std::min(r.top, top);
        r.bottom = std::max(r.bottom, bottom);
    }
    addBounds(firstColumn, top, lastColumn, bottom);
}

void TouchedRows::addBounds(int firstColumn, int top, int lastColumn, int bottom)
{
    if (isEmpty()) {
        m_left = firstColumn;
        m_right = lastColumn;
        m_top = top;
        m_bottom = bottom;
    } else {
        m_left = std::min(m_left, firstColumn);
        m_right = std::max(m_right, lastColumn);
        m_top = std::min(m_top, top);
        m_bottom = std::max(m_bottom, bottom);
    }
}

void TouchedRows::addPolyline(const QPoint *points, std::size_t count)
{
    if (count < 2)
        return;
    // The bands are sized for the rightmost point first: no size check per segment.
    int right = points[0].x();
    for (std::size_t i = 1; i < count; ++i)
        right = std::max(right, points[i].x());
    // Every segment widens by one pixel, so nothing reaches column 0 when even right + 1 is
    // negative.
    if (right + 1 < 0)
        return;
    // right + 1 is the largest x1 any segment below can reach, so every band index in the loop
    // lies inside the vector.
    const auto lastBand = static_cast<std::size_t>((right + 1) / kBandWidth);
    if (m_bands.size() <= lastBand)
        m_bands.resize(lastBand + 1);
    Rows *bands = m_bands.data();
    int left = std::numeric_limits<int>::max(), top = left, reach = -1, bottom = -1;
    for (std::size_t i = 1; i < count; ++i) {
        const QPoint a = points[i - 1], b = points[i];
        // As addSegment: a pixel of margin all round, nothing for a segment wholly outside.
        const int x1 = std::max(a.x(), b.x()) + 1, y1 = std::max(a.y(), b.y()) + 1;
        if (x1 < 0 || y1 < 0)
            continue;
        const int x0 = std::max(std::min(a.x(), b.x()) - 1, 0), y0 = std::max(std::min(a.y(), b.y()) - 1, 0);
        // For example, (10,5) to (12,8) gives x0 9, x1 13, y0 4 and y1 9, and marks rows 4 to 9 in
        // the bands of columns 9 through 13.
        for (int band = x0 / kBandWidth, last = x1 / kBandWidth; band <= last; ++band) {
            Rows &r = bands[band];
            r.top = std::min(r.top, y0);
            r.bottom = std::max(r.bottom, y1);
        }
        left = std::min(left, x0);
        reach = std::max(reach, x1);
        top = std::min(top, y0);
        bottom = std::max(bottom, y1);
    }
    // reach stays -1 when every segment was skipped as off the image.
    if (reach >= 0)
        addBounds(left, top, reach, bottom);
}

void TouchedRows::addRect(const QRect &rect)
{
    if (!rect.isEmpty())
        addRows(rect.left(), rect.right(), rect.top(), rect.bottom());
}

void TouchedRows::clear(QImage &image) const
{
    if (image.isNull() || isEmpty())
        return;
    const bool coverage = image.format() == QImage::Format_Alpha8;
    // Formats other than Alpha8 and 32-bit with alpha are cleared by painting the whole bounding
    // rectangle with Source composition, which replaces pixels with transparent instead of
    // blending.
    if (!coverage && (image.depth() != 32 || !image.hasAlphaChannel())) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(bounds(), Qt::transparent);
        return;
    }
    // Transparent is all zero bits in the 32-bit formats with alpha and in coverage.
    const std::size_t pixelBytes = coverage ? 1 : 4;
    const int width = image.width();
    const int height = image.height();
    const auto bytesPerLine = static_cast<std::size_t>(image.bytesPerLine());
    uchar *bits = image.bits();
    for (std::size_t b = 0; b < m_bands.size(); ++b) {
        const Rows &r = m_bands[b];
        const int x0 = static_cast<int>(b) * kBandWidth;
        if (r.bottom < r.top || x0 >= width)
            continue;
        const int x1 = std::min(x0 + kBandWidth, width);
        // Rows below the image are clipped, and a band whose top lies below the image is skipped
        // next.
        const int y1 = std::min(r.bottom, height - 1);
        if (r.top > y1)
            continue;
        uchar *p = bits + static_cast<std::size_t>(r.top) * bytesPerLine + static_cast<std::size_t>(x0) * pixelBytes;
        if (x1 - x0 == kBandWidth && !coverage) {
            // A whole band: a fixed size the compiler writes with a few wide stores, not a call.
            for (int y = r.top; y <= y1; ++y, p += bytesPerLine)
                std::memset(p, 0, kBandWidth * 4);
        } else if (x1 - x0 == kBandWidth) {
            for (int y = r.top; y <= y1; ++y, p += bytesPerLine)
                std::memset(p, 0, kBandWidth);
        } else {
            // The last band, cut short by the image's right edge, clears only the columns it still
            // has.
            for (int y = r.top; y <= y1; ++y, p += bytesPerLine)
                std::memset(p, 0, static_cast<std::size_t>(x1 - x0) * pixelBytes);
        }
    }
}

} // namespace runscope
