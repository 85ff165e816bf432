#pragma once
// Where a layer's lines may have left pixels, kept per band of columns as a range of rows.
// A line at the fit view crosses the whole width but, in any narrow band, only the rows
// its values wander through; clearing those before the next pass instead of the line's
// whole bounding box keeps a redraw from rewriting megabytes of already transparent pixels.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

namespace runscope {

class TouchedRows {
public:
    static constexpr int kBandWidth = 16;

    // Nothing touched.
    void reset();
    // The pixels a one-pixel line from a to b may paint (with a pixel of margin).
    void addSegment(QPoint a, QPoint b)
    {
        addRows(std::min(a.x(), b.x()) - 1, std::max(a.x(), b.x()) + 1, std::min(a.y(), b.y()) - 1,
                std::max(a.y(), b.y()) + 1);
    }
    // Every segment of a polyline, as addSegment.
    void addPolyline(const QPoint *points, std::size_t count);
    void addRect(const QRect &rect);

    bool isEmpty() const { return m_right < m_left; }
    // The smallest rectangle holding everything touched.
    QRect bounds() const { return isEmpty() ? QRect() : QRect(QPoint(m_left, m_top), QPoint(m_right, m_bottom)); }
    // Makes every touched pixel of `image` transparent (ARGB32 premultiplied or Alpha8:
    // all zero).
    void clear(QImage &image) const;

private:
    struct Rows {
        // Empty when bottom < top; an empty band widens by min and max like any other.
        int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    };
    void addRows(int firstColumn, int lastColumn, int top, int bottom);
    void addBounds(int firstColumn, int top, int lastColumn, int bottom);

    std::vector<Rows> m_bands;
    int m_left = 0, m_top = 0, m_right = -1, m_bottom = -1; // the bounds; empty while right < left
};

} // namespace runscope
