#pragma once
// Where a layer's lines may have left pixels, kept per band of columns as a range of rows.
// A line at the fit view crosses the whole width but, in any narrow band, only the rows
// its values wander through; clearing those before the next pass instead of the line's
// whole bounding box keeps a redraw from rewriting megabytes of already transparent pixels.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

namespace runscope {

class TouchedRows {
public:
    static constexpr int kBandWidth = 16;

    // Nothing touched.
    void reset();
    // The pixels a one-pixel line from a to b may paint (with a pixel of margin).
    void addSegment(QPoint a, QPoint b);
    void addRect(const QRect &rect);

    bool isEmpty() const { return m_bounds.isEmpty(); }
    // The smallest rectangle holding everything touched.
    QRect bounds() const { return m_bounds; }
    // Makes every touched pixel of `image` transparent (ARGB32 premultiplied: all zero).
    void clear(QImage &image) const;

private:
    struct Rows {
        int top = 0, bottom = -1; // empty when bottom < top
    };
    void addRows(int firstColumn, int lastColumn, int top, int bottom);

    std::vector<Rows> m_bands;
    QRect m_bounds;
};

} // namespace runscope
