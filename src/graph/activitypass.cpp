/*
 * Draws the activity lanes: each task becomes a coloured box in its lane with a caption and dashed
 * markers at its ends, clipped to the panel width. DrawActivityPass writes fills and markers
 * straight into a 32-bit premultiplied bitmap at pixel ratio 1, through Pixels and
 * ActivityMarkers. It copies a box it has already drawn with the same caption from CaptionTiles,
 * and falls back to DrawWithPainter for any other bitmap. Both paths record the rectangles they
 * touch in TouchedRows and return Cancelled when they see the cancel flag between tasks.
 */
#include "activitypass.h"

#include "activitymarkers.h"
#include "captiontiles.h"
#include "layer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace runscope {

int ActivityMarkerTop(int height)
{
    // The result is the remainder of h by kLaneHeight. If h were 95 and kLaneHeight 20, the top
    // would be 95 - 20*4 = 15. Because trunc rounds toward zero, a negative h gives a negative or
    // zero top.
    const int h = height - kMarkerTopFromBottom;
    return h - kLaneHeight * static_cast<int>(std::trunc(double(h) / kLaneHeight));
}

QString ActivityCaption(const TaskData &task)
{
    QString caption = QLatin1Char(' ') + task.name;
    QStringList infos;
    bool any = false;
    // The first loop only checks whether any info is worth showing; the second collects it. An
    // entry that is empty or "0" is skipped. With info "A", "0", "", "B", the caption is " name
    // (A, B)".
    for (int i = 0; i < 10; ++i) {
        const QString &s = task.info[static_cast<std::size_t>(i)];
        if (!s.isEmpty() && s != QLatin1String("0"))
            any = true;
    }
    if (any) {
        for (int i = 0; i < 10; ++i) {
            const QString &s = task.info[static_cast<std::size_t>(i)];
            if (!s.isEmpty() && s != QLatin1String("0"))
                infos.append(s);
        }
        caption += QStringLiteral(" (") + infos.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return caption;
}

namespace {

// Truncates toward zero, not down: -0.5 gives 0 and -1.5 gives -1.
auto cut(double d) { return static_cast<int>(std::trunc(d)); }

// Direct writes into an ARGB32 premultiplied bitmap, clipped to it.
class Pixels {
public:
    explicit Pixels(QImage &image)
        : m_bits(image.bits()), m_stride(static_cast<std::size_t>(image.bytesPerLine())),
          m_bounds(image.rect())
    {
    }
    // The rectangle is cut to the bitmap first, so a rectangle wholly outside it writes nothing.
    void fill(const QRect &rect, QRgb value) const
    {
        const QRect r = rect & m_bounds;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(row(y) + r.left(), r.width(), value);
    }
    void copy(const QImage &tile, QPoint at) const
    {
        // When the tile starts left of or above the bitmap, the source row and column are shifted
        // by the same amount that was cut off.
        const QRect r = QRect(at, tile.size()) & m_bounds;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(tile.constScanLine(y - at.y())) + (r.left() - at.x()),
                        r.width(), row(y) + r.left());
    }

private:
    // Rows are found through the stride, since a line may hold more bytes than its width in
    // pixels.
    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(m_bits + static_cast<std::size_t>(y) * m_stride); }

    uchar *m_bits;
    std::size_t m_stride;
    QRect m_bounds;
};

// Every pixel the pass draws through QPainter: for bitmaps other than plain layer ones.
PassOutcome DrawWithPainter(QImage &image, const ActivityList &activities, int W, int H, ViewParams v,
                            const std::atomic<bool> &cancel, TouchedRows &painted, bool clearAll)
{
    QPainter p(&image);
    if (clearAll)
        FillWhite(p, QRect(0, 0, W, H), true);
    const QColor fontColor = ToQColor(kNearWhite);
    const int top = ActivityMarkerTop(H);
    for (const TaskData &task : activities) {
        if (cancel.load(std::memory_order_relaxed))
            return PassOutcome::Cancelled;
        double x1 = (task.start - v.xOffset) / v.xScale;
        // A task with end equal to start is given one time unit so it still has a width. An end of
        // -1 marks a task that is still running, and it reaches the right edge.
        const double endTime = (task.end == task.start) ? task.end + 1.0 : double(task.end);
        double x2 = (task.end == -1) ? double(W) : (endTime - v.xOffset) / v.xScale;
        // A task that starts right of the panel or ends left of it is skipped.
        if (!(x1 <= W && x2 >= 0))
            continue;
        const int r = ActivityLaneBase(H, task.lane);
        QString caption = ActivityCaption(task);
        bool leftEdge = true, rightEdge = true;
        // A box cut at the right edge gets " >" on its caption and no right marker. A box cut at
        // the left gets "< " in front and no left marker.
        if (x2 > W) {
            x2 = W;
            caption += QStringLiteral(" >");
            rightEdge = false;
        }
        if (x1 < 0 && x2 > 0) {
            x1 = 0;
            caption = QStringLiteral("< ") + caption;
            leftEdge = false;
        }
        const QColor color = ToQColor(task.color);
        // Source mode writes a transparent column just left of the box, erasing the edge of a
        // neighbouring box instead of blending over it.
        if (x1 > 0) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setPen(QPen(Qt::transparent, 1));
            p.drawLine(cut(x1 - 1), r - kBoxAbove, cut(x1 - 1), r + kBoxBelow - 1);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setPen(QPen(color, 1, Qt::DashLine));
        if (leftEdge)
            p.drawLine(cut(x1), top, cut(x1), r + kBoxBelow - 1);
        if (rightEdge)
            p.drawLine(cut(x2), top, cut(x2), r + kBoxBelow - 1);
        const QRect box(QPoint(cut(x1), r - kBoxAbove), QPoint(cut(x2) - 1, r + kBoxBelow - 1));
        // The touched area covers both marker columns with a pixel to spare and the box grown by
        // one on each side.
        painted.addRect(QRect(QPoint(cut(x1) - 2, top - 1), QPoint(cut(x1) + 1, r + kBoxBelow)));
        painted.addRect(QRect(QPoint(cut(x2) - 1, top - 1), QPoint(cut(x2) + 1, r + kBoxBelow)));
        painted.addRect(box.adjusted(-1, -1, 1, 1));
        p.fillRect(box, color);
        p.setPen(fontColor);
        p.setClipRect(box);
        p.drawText(cut(x1), r - 5 + p.fontMetrics().ascent(), caption);
        p.setClipping(false);
    }
    return PassOutcome::Completed;
}

} // namespace

PassOutcome DrawActivityPass(QImage &image, const ActivityList &activities,
                             DrawingParameters params, const std::atomic<bool> &cancel,
                             TouchedRows *touched, const TouchedRows *dirty)
{
    if (activities.empty() || image.isNull())
        return PassOutcome::Nothing;
    const int W = params.width;
    const int H = params.height;
    ViewParams v = params.view;
    // A zero scale is replaced by 1 so the position divisions below cannot divide by zero.
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;

    TouchedRows ignored;
    // When the caller passes no TouchedRows, a local one takes the records. Either way it is reset
    // at the start of each pass.
    TouchedRows &painted = touched ? *touched : ignored;
    painted.reset();
    // With dirty rows given, only those are cleared and the rest of the bitmap is kept. Without
    // them the whole panel is cleared.
    if (dirty)
        dirty->clear(image);
    // Direct pixel writes assume one 32-bit premultiplied word per pixel at ratio 1. Any other
    // bitmap is drawn wholly through the painter.
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1.0)
        return DrawWithPainter(image, activities, W, H, v, cancel, painted, !dirty);

    // Markers, separators and boxes are plain opaque or transparent pixels, written
    // straight into the bitmap; captions go through the painter, or are copied from a box
    // drawn before. The painter takes the bitmap first, so both work on the same memory.
    QPainter p(&image);
    const Pixels pixels(image);
    if (!dirty)
        pixels.fill(QRect(0, 0, W, H), 0);
    const QColor fontColor = ToQColor(kNearWhite);
    p.setPen(fontColor);
    const int ascent = p.fontMetrics().ascent();
    const int top = ActivityMarkerTop(H);
    // The highest box top over every task, shown or not, is found before drawing and given to
    // ActivityMarkers.
    int boxTop = H;
    for (const TaskData &task : activities)
        boxTop = std::min(boxTop, ActivityLaneBase(H, task.lane) - kBoxAbove);
    ActivityMarkers markers(image, boxTop);
    CaptionTiles tiles;

    for (const TaskData &task : activities) {
        if (cancel.load(std::memory_order_relaxed))
            return PassOutcome::Cancelled;
        double x1 = (task.start - v.xOffset) / v.xScale;
        const double endTime = (task.end == task.start) ? task.end + 1.0 : double(task.end);
        double x2 = (task.end == -1) ? double(W) : (endTime - v.xOffset) / v.xScale;
        if (!(x1 <= W && x2 >= 0))
            continue;
        const int r = ActivityLaneBase(H, task.lane);
        QString caption = ActivityCaption(task);
        bool leftEdge = true, rightEdge = true;
        if (x2 > W) {
            x2 = W;
            caption += QStringLiteral(" >");
            rightEdge = false;
        }
        if (x1 < 0 && x2 > 0) {
            x1 = 0;
            caption = QStringLiteral("< ") + caption;
            leftEdge = false;
        }
        const QColor color = ToQColor(task.color);
        const QRgb value = color.rgba(); // opaque: the same premultiplied
        const int left = cut(x1);
        const int right = cut(x2);
        const int bottom = r + kBoxBelow - 1;
        // A white (transparent) separator from a neighbour that ends where this begins.
        if (x1 > 0)
            pixels.fill(QRect(cut(x1 - 1), r - kBoxAbove, 1, kBoxAbove + kBoxBelow), 0);
        if (leftEdge)
            markers.add(left, top, bottom, value);
        if (rightEdge)
            markers.add(right, top, bottom, value);
        const QRect box(QPoint(left, r - kBoxAbove), QPoint(right - 1, bottom));
        // Markers, separator and box, with a pixel to spare.
        painted.addRect(QRect(QPoint(left - 2, top - 1), QPoint(left + 1, r + kBoxBelow)));
        painted.addRect(QRect(QPoint(right - 1, top - 1), QPoint(right + 1, r + kBoxBelow)));
        painted.addRect(box.adjusted(-1, -1, 1, 1));
        if (box.width() == 0)
            continue; // nothing to fill, and the empty clip shows no caption
        // A box that ends before it starts would be empty for Pixels.fill, so that case goes
        // through the painter.
        if (box.width() > 0) {
            // A tile kept earlier with the same caption, colour and width already holds box and
            // text, so it is copied and no text is drawn.
            if (const QImage *tile = tiles.find(caption, value, box.width())) {
                pixels.copy(*tile, box.topLeft());
                continue;
            }
            pixels.fill(box, value);
        } else {
            p.fillRect(box, color); // Qt swaps the ends of a box that ends before it starts
        }
        p.setClipRect(box);
        p.drawText(left, r - 5 + ascent, caption);
        p.setClipping(false);
        // The tile is kept after the caption is drawn, so a later identical box can copy the
        // finished pixels.
        tiles.keep(caption, value, image, box);
    }
    // Markers are gathered during the loop and finished once here; a cancelled pass returns before
    // this point.
    markers.finish();
    return PassOutcome::Completed;
}

} // namespace runscope
