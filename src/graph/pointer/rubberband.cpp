/*
 * Draws and erases the drag rectangle on the control layer. DrawBand writes the two span texts
 * with QPainter, then toggles the dotted outline pixel by pixel, and returns the BandMarks that
 * EraseBand needs to toggle the outline back and clear the text boxes. The texts are the band's
 * width and height multiplied by the view's scales.
 */
#include "rubberband.h"

#include "graph/render/layer.h"
#include "graph/render/timeformat.h"

#include <logdata/numbers.h>

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace runscope {

BandRect BandRect::Between(int x0, int y0, int x1, int y1)
{
    return BandRect{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

QString BandTimeText(const BandRect &band, const ViewParams &view)
{
    // Width times seconds per pixel, rounded to an integer: a band 101 pixels wide at xScale 0.5
    // gives 50.5, which rounds to 50 under the default rounding mode.
    return FormatSeconds(static_cast<std::int64_t>(std::nearbyint(band.width() * view.xScale)));
}

QString BandValueText(const BandRect &band, const ViewParams &view)
{
    return formatFixed(band.height() * view.yScale, 2, false);
}

std::vector<QRect> BandMarks::touched() const
{
    return {QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)), timeBox, valueBox};
}

void XorFocusRect(QImage &layer, const BandRect &band)
{
    if (layer.isNull() || band.width() <= 0 || band.height() <= 0)
        return;
    // Transparent (white) and opaque black swap; other opaque colours are inverted.
    auto toggle = [&layer](int x, int y) {
        // Only pixels with x + y even are toggled, which makes the outline dotted; pixels off the
        // layer are skipped.
        if (x < 0 || y < 0 || x >= layer.width() || y >= layer.height() || ((x + y) & 1))
            return;
        auto *line = reinterpret_cast<QRgb *>(layer.scanLine(y));
        QRgb &p = line[x];
        if (p == 0)
            p = 0xFF000000u;
        else if (p == 0xFF000000u)
            p = 0;
        else if (qAlpha(p) == 255)
            p ^= 0x00FFFFFFu;
    };
    const int r = band.right - 1, b = band.bottom - 1;
    for (int x = band.left; x <= r; ++x) {
        toggle(x, band.top);
        // In a band one row high the top and bottom edges are the same row, and toggling that row
        // twice would cancel it out.
        if (b != band.top)
            toggle(x, b);
    }
    // The sides leave out the top and bottom rows, which the first loop has already toggled, so
    // the corners are toggled once.
    for (int y = band.top + 1; y < b; ++y) {
        toggle(band.left, y);
        if (r != band.left)
            toggle(r, y);
    }
}

BandMarks DrawBand(QImage &layer, const BandRect &band, const ViewParams &view)
{
    BandMarks marks;
    marks.rect = band;
    if (layer.isNull())
        return marks;
    QPainter p(&layer);
    const QFontMetrics fm = p.fontMetrics();
    const int th = fm.height();
    p.setPen(Qt::black);

    const QString time = BandTimeText(band, view);
    const int tw = fm.horizontalAdvance(time);
    // Centred under the band: a band 100 wide with text 40 wide puts the text 30 pixels right of
    // the left edge.
    const int tx = band.left + (band.width() - tw) / 2;
    const int ty = band.bottom + 6;
    p.drawText(tx, ty + fm.ascent(), time);
    marks.timeBox = QRect(QPoint(tx, ty), QPoint(tx + tw, band.bottom + th + 10));

    const QString value = BandValueText(band, view);
    const int vw = fm.horizontalAdvance(value);
    const int vx = band.right + 6;
    const int vy = band.top + (band.height() - th) / 2;
    p.drawText(vx, vy + fm.ascent(), value);
    marks.valueBox = QRect(vx, vy, vw + 1, th);
    // The painter is ended before XorFocusRect writes scan lines directly.
    p.end();

    XorFocusRect(layer, band);
    return marks;
}

void EraseBand(QImage &layer, const BandMarks &marks)
{
    // Toggling the same rectangle a second time restores the outline's pixels.
    XorFocusRect(layer, marks.rect);
    ClearRects(layer, {marks.timeBox, marks.valueBox});
}

} // namespace runscope
