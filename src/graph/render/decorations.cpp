/*
 * Draws the window's texts and grid lines onto background and control bitmaps, opening a QPainter
 * on the image in each call. Every text goes through writeAt, which fills the text's box with a
 * given ground colour or with layer "white" before drawing, and records a box two pixels larger on
 * each side when a list is given. The grid and both label kinds take their positions from GridRows
 * and GridColumns, so labels fall on the lines that DrawGrid draws for the same view and sizes.
 */
#include "decorations.h"

#include "gridsteps.h"
#include "layer.h"
#include "pixelcut.h"
#include "timeformat.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace runscope {

namespace {

// Text whose top-left corner is at (x, y), as the program writes all its texts.
void writeAt(QPainter &p, int x, int y, const QString &text, const QColor *ground, bool transparentWhite,
             std::vector<QRect> *boxes)
{
    const QFontMetrics fm = p.fontMetrics();
    // The box is the text's advance wide and one font height tall, starting at the given corner.
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    if (boxes) // glyphs may reach a little past their advance
        boxes->push_back(box.adjusted(-2, -2, 2, 2));
    if (ground)
        p.fillRect(box, *ground);
    else
        FillWhite(p, box, transparentWhite);
    // drawText takes a baseline, so the ascent turns the top edge into one.
    p.drawText(x, y + fm.ascent(), text);
}

QString integerText(double v)
{
    // The cast truncates toward zero: -2.7 gives "-2".
    return QString::number(static_cast<long long>(v));
}
} // namespace

void DrawTitle(QImage &control, const QString &title, std::vector<QRect> *boxes)
{
    if (control.isNull())
        return;
    QPainter p(&control);
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    const QColor ground = ToQColor(kNearWhite);
    // Centred across the image; a title wider than the image gets a negative x and is cut on both
    // sides. The ground is near-white because pure white would be transparent here.
    writeAt(p, (control.width() - fm.horizontalAdvance(title)) / 2, 10, title, &ground, true, boxes);
}

void DrawCentredLine(QImage &control, const QString &text, std::vector<QRect> *boxes)
{
    if (control.isNull() || text.isEmpty())
        return;
    QPainter p(&control);
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    const QColor ground = ToQColor(kNearWhite);
    writeAt(p, (control.width() - fm.horizontalAdvance(text)) / 2, (control.height() - fm.height()) / 2, text, &ground,
            true, boxes);
}

void DrawGrid(QImage &background, ViewParams view, int panelHeight, int panelWidth)
{
    if (background.isNull())
        return;
    // Any scale below 0.0001, zero and negatives included, counts as 1; `view` is a copy, so the
    // caller's view keeps its value.
    if (view.xScale < 0.0001)
        view.xScale = 1.0;
    QPainter p(&background);
    QPen pen(ToQColor(kGridColor));
    pen.setWidth(1);
    pen.setStyle(Qt::DotLine);
    p.setPen(pen);
    for (double f : GridRows(view, panelHeight)) {
        const int row = CutToPixel(f + 0.5);
        p.drawLine(0, row, panelWidth, row);
    }
    for (double r : GridColumns(view, panelWidth)) {
        const int col = CutToPixel(r + 0.5);
        p.drawLine(col, 0, col, panelHeight);
    }
}

int ValueLabelColumn(const QImage &target, const ViewParams &view)
{
    // The painter is opened only to read the font metrics; nothing is painted on the image.
    QPainter p(const_cast<QImage *>(&target));
    const QFontMetrics fm = p.fontMetrics();
    // Whole numbers, halves to even.
    const double topValue = std::nearbyint(target.height() * view.yScale + view.yOffset);
    const double bottomValue = std::nearbyint(view.yOffset);
    // The wider of the top and bottom values' labels, plus 10 pixels; for 0 and 1000 this is the
    // width of "1000" plus 10.
    return std::max(fm.horizontalAdvance(integerText(topValue)) + 10,
                    fm.horizontalAdvance(integerText(bottomValue)) + 10);
}

void DrawAxisLabels(QImage &target, const ViewParams &view, int panelHeight, bool transparentWhite,
                    std::vector<QRect> *boxes)
{
    if (target.isNull() || view.xScale == 0 || view.yScale == 0)
        return;
    // Taken before this function opens its own painter on the target, since ValueLabelColumn opens
    // one on the same image.
    const int labelColumn = ValueLabelColumn(target, view);
    QPainter p(&target);
    p.setPen(Qt::black);
    const QFontMetrics fm = p.fontMetrics();
    for (double f : GridRows(view, panelHeight)) {
        // The value at row f, counted up from the panel's bottom and rounded by adding 0.5 and
        // truncating toward zero.
        double n = std::trunc((panelHeight - f) * view.yScale + view.yOffset + 0.5);
        // On coarse scales a negative result is moved one down: a raw -100 gives trunc(-99.5) =
        // -99, which becomes -100.
        if (n < 0 && view.yScale > kCoarseScale)
            n -= 1;
        const QString text = integerText(n);
        // Right-aligned on the label column and centred on its row, on layer white.
        writeAt(p, labelColumn - fm.horizontalAdvance(text), CutToPixel(f - (fm.height() / 2)), text, nullptr,
                transparentWhite, boxes);
    }
    // Each time label is centred on its grid column, shifted in where it would leave the
    // panel, and left out where it would run into the label before it (the grid stays).
    constexpr int kLabelGap = 6;
    // Half of the minimum, so adding the gap cannot overflow and the first label always passes.
    int lastRight = std::numeric_limits<int>::min() / 2;
    for (double r : GridColumns(view, target.width(), kCoarseTimeLabelScale)) {
        const auto t = static_cast<std::int64_t>(std::trunc(r * view.xScale + view.xOffset + 0.5));
        const QString text = FormatSeconds(t);
        const int width = fm.horizontalAdvance(text);
        // Kept within the image: on a 600-pixel image a 50-pixel text at r = 590 starts at 550,
        // not 565. The outer max keeps the upper bound at 0 or above when the text is wider than
        // the image.
        const int x = std::clamp(CutToPixel(r - (width / 2)), 0, std::max(0, target.width() - width));
        if (x < lastRight + kLabelGap)
            continue;
        // Time labels sit 20 pixels above the image's bottom.
        writeAt(p, x, target.height() - 20, text, nullptr, transparentWhite, boxes);
        lastRight = x + width;
    }
}

} // namespace runscope
