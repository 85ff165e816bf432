/*
 * Lays out each task of the activity list as a captioned box in its lane, with dashed start and
 * end markers, and paints them either all through QPainter or, for ARGB32 premultiplied bitmaps at
 * pixel ratio 1, mostly by direct pixel writes. Place turns task times into columns, cuts them to
 * the view and builds the caption. Both paths then draw separator, markers, box and caption in
 * list order, record each area in the touched rows and check the cancel flag once per task.
 */
#include "activitypass.h"

#include "activitymarkers.h"
#include "captiontiles.h"
#include "layer.h"
#include "pixelcut.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace runscope {

int ActivityMarkerTop(int height)
{
    const int h = height - kMarkerTopFromBottom;
    // The remainder of h by the lane height when h is not negative: height 600 gives h = 546, and
    // 546 - 24 * 22 = 18.
    return h - kLaneHeight * static_cast<int>(std::trunc(double(h) / kLaneHeight));
}

QString ActivityCaption(const TaskData &task)
{
    QString caption = QLatin1Char(' ') + task.name;
    QStringList infos;
    bool any = false;
    // The first loop only finds out whether any text counts; the second collects those texts. The
    // name "build" with info "3", "0", "", "x" gives " build (3, x)".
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

// Where an activity goes in the view.
struct Placement {
    int left = 0, right = 0;                    // the box's columns are left .. right - 1
    int base = 0;                               // the lane's base row
    bool leftMarker = true, rightMarker = true; // the job starts / ends inside the view
    bool separator = false;                     // begins right of column 0: a separator column before it
    int separatorColumn = 0;
    QString caption;

    int bottom() const { return base + kBoxBelow - 1; }
    QRect box() const { return QRect(QPoint(left, base - kBoxAbove), QPoint(right - 1, bottom())); }
};

// False when the activity is outside the view.
bool Place(const TaskData &task, const ViewParams &v, int W, int H, Placement &out)
{
    double x1 = (task.start - v.xOffset) / v.xScale;
    // A job that ends where it starts is widened by one time unit so that x2 still lies past x1.
    const double endTime = (task.end == task.start) ? task.end + 1.0 : double(task.end);
    // An end of -1 runs to the view's right edge.
    double x2 = (task.end == -1) ? double(W) : (endTime - v.xOffset) / v.xScale;
    // The test is written negated so that a NaN coordinate also rejects the task.
    if (!(x1 <= W && x2 >= 0))
        return false;
    out.base = ActivityLaneBase(H, task.lane);
    out.caption = ActivityCaption(task);
    out.leftMarker = out.rightMarker = true;
    // The right cut runs first, so a job cut on both sides reads "<  build >".
    if (x2 > W) {
        x2 = W;
        out.caption += QStringLiteral(" >");
        out.rightMarker = false;
    }
    if (x1 < 0 && x2 > 0) {
        x1 = 0;
        out.caption = QStringLiteral("< ") + out.caption;
        out.leftMarker = false;
    }
    out.left = CutToPixel(x1);
    out.right = CutToPixel(x2);
    // The separator column comes from x1 - 1 before cutting to a pixel, which is the column left
    // of the box's first.
    out.separator = x1 > 0;
    out.separatorColumn = CutToPixel(x1 - 1);
    return true;
}

// Markers, separator and box, with a pixel to spare.
void AddTouched(TouchedRows &painted, const Placement &a, int top)
{
    // The left marker's area is padded two columns left and one right, and runs from one row above
    // the marker top to the row below the box.
    painted.addRect(QRect(QPoint(a.left - 2, top - 1), QPoint(a.left + 1, a.base + kBoxBelow)));
    painted.addRect(QRect(QPoint(a.right - 1, top - 1), QPoint(a.right + 1, a.base + kBoxBelow)));
    painted.addRect(a.box().adjusted(-1, -1, 1, 1));
}

// Direct writes into an ARGB32 premultiplied bitmap, clipped to it.
class BandPixels {
public:
    explicit BandPixels(QImage &image)
        : m_bits(image.bits()), m_stride(static_cast<std::size_t>(image.bytesPerLine())), m_bounds(image.rect())
    {
    }
    void fill(const QRect &rect, QRgb value) const
    {
        const QRect r = rect & m_bounds;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(row(y) + r.left(), r.width(), value);
    }
    void copy(const QImage &tile, QPoint at) const
    {
        // The tile's source rows and columns are offset by however far its placement lies outside
        // the bitmap.
        const QRect r = QRect(at, tile.size()) & m_bounds;
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::copy_n(reinterpret_cast<const QRgb *>(tile.constScanLine(y - at.y())) + (r.left() - at.x()), r.width(),
                        row(y) + r.left());
    }

private:
    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(m_bits + static_cast<std::size_t>(y) * m_stride); }

    uchar *m_bits;
    std::size_t m_stride;
    QRect m_bounds;
};

// Everything through QPainter: for bitmaps other than plain layer ones.
PassOutcome DrawWithPainter(QImage &image, const ActivityList &activities, int W, int H, const ViewParams &v,
                            const std::atomic<bool> &cancel, TouchedRows &painted, bool clearAll)
{
    QPainter p(&image);
    if (clearAll)
        FillWhite(p, QRect(0, 0, W, H), true);
    const QColor fontColor = ToQColor(kNearWhite);
    const int top = ActivityMarkerTop(H);
    Placement a;
    for (const TaskData &task : activities) {
        if (cancel.load(std::memory_order_relaxed))
            return PassOutcome::Cancelled;
        if (!Place(task, v, W, H, a))
            continue;
        const QColor color = ToQColor(task.color);
        if (a.separator) {
            // Source composition writes the transparent pen as it is; SourceOver would leave the
            // pixels unchanged.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setPen(QPen(Qt::transparent, 1));
            p.drawLine(a.separatorColumn, a.base - kBoxAbove, a.separatorColumn, a.bottom());
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        // The markers are drawn before the box, so the box covers their lower rows.
        p.setPen(QPen(color, 1, Qt::DashLine));
        if (a.leftMarker)
            p.drawLine(a.left, top, a.left, a.bottom());
        if (a.rightMarker)
            p.drawLine(a.right, top, a.right, a.bottom());
        AddTouched(painted, a, top);
        p.fillRect(a.box(), color);
        p.setPen(fontColor);
        p.setClipRect(a.box());
        // The caption's top sits at base - 5, one row below the box's top, and the clip keeps it
        // inside the box.
        p.drawText(a.left, a.base - 5 + p.fontMetrics().ascent(), a.caption);
        p.setClipping(false);
    }
    return PassOutcome::Completed;
}

} // namespace

PassOutcome DrawActivityPass(QImage &image, const ActivityList &activities, DrawingParameters params,
                             const std::atomic<bool> &cancel, TouchedRows *touched, const TouchedRows *dirty)
{
    if (activities.empty() || image.isNull())
        return PassOutcome::Nothing;
    const int W = params.width;
    const int H = params.height;
    ViewParams v = params.view;
    // A zero scale would divide by zero in Place, so it is taken as 1.
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;

    TouchedRows ignored;
    TouchedRows &painted = touched ? *touched : ignored;
    painted.reset();
    // Only the areas painted by the previous pass are cleared; the rest of the image is taken to
    // be transparent already.
    if (dirty)
        dirty->clear(image);
    // Direct writes assume four-byte pixels addressed one to one by layout coordinates, so any
    // other format or pixel ratio goes through the painter.
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.devicePixelRatio() != 1.0)
        return DrawWithPainter(image, activities, W, H, v, cancel, painted, !dirty);

    // Markers, separators and boxes are plain opaque or transparent pixels, written
    // straight into the bitmap; captions go through the painter, or are copied from a box
    // drawn before. The painter takes the bitmap first, so both work on the same memory.
    QPainter p(&image);
    const BandPixels pixels(image);
    if (!dirty)
        pixels.fill(QRect(0, 0, W, H), 0);
    p.setPen(ToQColor(kNearWhite));
    const int ascent = p.fontMetrics().ascent();
    const int top = ActivityMarkerTop(H);
    // The highest box top over the lanes of every listed task, visible or not. From this row down,
    // boxes and markers may overlap, so ActivityMarkers writes those rows at once, in list order.
    int boxTop = H;
    for (const TaskData &task : activities)
        boxTop = std::min(boxTop, ActivityLaneBase(H, task.lane) - kBoxAbove);
    ActivityMarkers markers(image, boxTop);
    CaptionTiles tiles;
    Placement a;

    for (const TaskData &task : activities) {
        if (cancel.load(std::memory_order_relaxed))
            return PassOutcome::Cancelled;
        if (!Place(task, v, W, H, a))
            continue;
        const QColor color = ToQColor(task.color);
        const QRgb value = color.rgba(); // opaque: the same premultiplied
        // A white (transparent) separator from a neighbour that ends where this begins.
        if (a.separator)
            pixels.fill(QRect(a.separatorColumn, a.base - kBoxAbove, 1, kBoxAbove + kBoxBelow), 0);
        if (a.leftMarker)
            markers.add(a.left, top, a.bottom(), value);
        if (a.rightMarker)
            markers.add(a.right, top, a.bottom(), value);
        AddTouched(painted, a, top);
        const QRect box = a.box();
        if (box.width() == 0)
            continue; // nothing to fill, and the empty clip shows no caption
        // A box of positive width is either copied whole from a tile with the same caption, colour
        // and width, which already holds the caption and skips the text step, or filled directly.
        if (box.width() > 0) {
            if (const QImage *tile = tiles.find(a.caption, value, box.width())) {
                pixels.copy(*tile, box.topLeft());
                continue;
            }
            pixels.fill(box, value);
        } else {
            p.fillRect(box, color); // Qt swaps the ends of a box that ends before it starts
        }
        p.setClipRect(box);
        p.drawText(a.left, a.base - 5 + ascent, a.caption);
        p.setClipping(false);
        // The box is kept after its caption is drawn so the tile holds both; keep ignores boxes of
        // non-positive width, so boxes filled by the painter are never stored.
        tiles.keep(a.caption, value, image, box);
    }
    // A cancelled pass returns before this call, so the marker rows above boxTop are left
    // unwritten.
    markers.finish();
    return PassOutcome::Completed;
}

} // namespace runscope
