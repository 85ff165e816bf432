#pragma once
// The dashed start and end markers of the activity band, written straight into a layer
// bitmap (ARGB32 premultiplied) with the very pixels Qt's one-pixel dashed pen gives them.
//
// Qt's dasher starts its pattern afresh for every line, and which rows of a vertical line
// it paints depends only on the line's ends and the bitmap's height, never on the column
// or the colour. So the rows are learned once per pair of ends, from a line Qt draws into
// a one-column scratch bitmap, and every marker with those ends is written from them.
//
// Above the band's boxes nothing but markers is drawn, so there only the last marker of
// each column and row counts: those rows are written at the end, row by row, instead of
// ~1000 scattered writes down each marker's column.

#include <QImage>
#include <QRgb>

#include <cstdint>
#include <utility>
#include <vector>

namespace runscope {

class ActivityMarkers {
public:
    // `image` is the bitmap being drawn (taken once the painter has begun on it, so both
    // write the same memory); rows from `boxTop` on may also be drawn by others, so the
    // markers paint those at once, in order.
    ActivityMarkers(QImage &image, int boxTop);

    // A marker at column x from row top to row bottom, as QPainter::drawLine with
    // QPen(color, 1, Qt::DashLine) paints it (`value`: the opaque colour).
    void add(int x, int top, int bottom, QRgb value);
    // Writes the rows above the boxes.
    void finish();

private:
    struct Dashes {
        int top = 0, bottom = 0;
        std::vector<std::pair<int, int>> runs;            // first and last row of each dash
        std::vector<std::size_t> belowSplit;              // byte offsets of its rows from the split on, in order
        std::vector<std::pair<std::uint32_t, QRgb>> last; // per column: order and colour of its last marker
    };
    std::size_t dashesFor(int top, int bottom);

    uchar *m_bits;
    std::size_t m_stride;
    int m_width, m_height;
    int m_split; // rows above it are written by finish()
    std::uint32_t m_order = 0;
    std::vector<Dashes> m_dashes;
};

} // namespace runscope
