#include "seriespass.h"

#include "columnruns.h"
#include "layer.h"
#include "layercompose.h"
#include "linepixels.h"
#include "pixelcut.h"
#include "summaryrun.h"
#include "timeformat.h"

#include <logdata/numbers.h>
#include <logdata/samplesearch.h>

#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace runscope {

SeriesStats ComputeSeriesStats(const SampleList &series)
{
    SeriesStats s;
    s.timesOrdered = true;
    const SamplePoints points = series.points();
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SamplePoint d = points[i];
        s.timesOrdered = s.timesOrdered && d.seconds >= s.lastSeconds;
        s.lastSeconds = d.seconds;
        if (!std::isnan(d.value)) {
            s.maximum = std::max(s.maximum, d.value);
            s.minimum = std::min(s.minimum, d.value);
        }
    }
    return s;
}

namespace {

double rnd(double v)
{
    return std::trunc(v + 0.5);
}

// Samples per pixel column from which the pass walks the series' summary.
constexpr double kCrowdedColumn = 96.0;

constexpr std::size_t kSmallestBlockMask = (std::size_t(1) << SeriesSummary::kFirstShift) - 1;

// Samples the common case takes at a time: between two such stretches the points of the
// columns already finished are collapsed, so the buffer holds a few points per column, not
// one per sample.
constexpr std::size_t kStretchSamples = 4096;

// The point buffer: points collect until a flush draws them as one polyline. The storage
// is the caller's, so a drawing thread keeps one buffer for all its passes; its size is
// only ever grown, the buffer's own count says how many points it holds.
class PointBuffer {
public:
    // `target` or, on a coverage layer, `coverage` holds the image's pixels.
    PointBuffer(QPainter &painter, const PixelTarget &target, const CoverageTarget &coverage, QPen pen,
                std::vector<QPoint> &storage, SeriesPassCounts &counts)
        : m_painter(painter), m_target(target), m_coverage(coverage), m_pen(pen), m_color(pen.color().rgba()),
          m_counts(counts), m_store(storage)
    {
        if (m_store.size() < 1024)
            m_store.resize(1024);
    }
    void add(double x, double y)
    {
        if (m_count == m_store.size()) [[unlikely]]
            m_store.resize(m_store.size() * 2);
        m_store[m_count++] = QPoint(static_cast<int>(rnd(x)), static_cast<int>(rnd(y)));
        ++m_counts.points;
    }
    // Space for `more` points after the ones held, to be taken with `commit`.
    QPoint *room(std::size_t more)
    {
        if (m_store.size() < m_count + more)
            m_store.resize(std::max(m_store.size() * 2, m_count + more));
        return m_store.data() + m_count;
    }
    void commit(std::size_t added)
    {
        m_count += added;
        m_counts.points += added;
    }
    // Collapses the column runs before the last one (which may go on), as the flush of a
    // solid line would: a run once collapsed keeps six points or fewer and the runs keep
    // their bounds, so the flush collapses them to the very same points.
    void collapseFinishedColumns()
    {
        QPoint *points = m_store.data();
        std::size_t last = m_count;
        while (last > m_collapsed && points[last - 1].x() == points[m_count - 1].x())
            --last;
        if (last <= m_collapsed)
            return;
        const std::size_t kept = m_collapsed + CollapseColumnRuns(points + m_collapsed, last - m_collapsed);
        std::copy(points + last, points + m_count, points + kept);
        m_count = kept + (m_count - last);
        m_collapsed = kept;
    }
    // Fewer than two points: nothing drawn, the point stays to start the next polyline.
    void flush(bool dotted)
    {
        if (m_count < 2)
            return;
        QPoint *points = m_store.data();
        if (!dotted)
            m_count = CollapseColumnRuns(points, m_count);
        m_counts.touched.addPolyline(points, m_count);
        // Solid lines are set straight into the image, the very pixels the painter would
        // set; dotted ones (the bridges over gaps, few and short) go through the painter.
        const bool set = !dotted && (m_coverage.bits ? DrawAliasedPolyline(m_coverage, points, m_count)
                                                     : DrawAliasedPolyline(m_target, points, m_count, m_color));
        if (!set) {
            m_pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
            m_painter.setPen(m_pen);
            m_painter.drawPolyline(points, static_cast<int>(m_count));
        }
        ++m_counts.polylines;
        m_count = 0;
        m_collapsed = 0;
    }

private:
    QPainter &m_painter;
    const PixelTarget &m_target;
    const CoverageTarget &m_coverage;
    QPen m_pen;
    std::uint32_t m_color;
    SeriesPassCounts &m_counts;
    std::vector<QPoint> &m_store;
    std::size_t m_count = 0;
    std::size_t m_collapsed = 0; // points[0 .. m_collapsed) are collapsed runs ending a column
};

// The common case of the pass, in a tight loop of its own: outside a gap, from a point in
// the band to values in it, nothing enters or leaves the band, so each sample is added
// unless it lands on the pixel of the previous point (then nothing changes at all). The
// point is written either way and kept only when it moved, so the loop has no branch that
// follows the data. Starts at sample `i`; returns the index of the first sample it did
// not take (its x left 0 .. W, its value is NaN or outside the band, or a cancel came).
Q_NEVER_INLINE std::size_t InBandRun(SamplePoints samples, std::size_t i, std::size_t count, const ViewParams &v, int W,
                                     int H, const std::atomic<bool> &cancel, QPoint *out, InBandState &state)
{
    const double xOffset = v.xOffset, xScale = v.xScale, yOffset = v.yOffset, yScale = v.yScale;
    const double width = W, height = H, B = H - 2;
    int prevColumn = state.prevColumn, prevRow = state.prevRow;
    std::size_t lastMoved = state.lastMoved, n = 0;
    for (; i < count; ++i) {
        if (cancel.load(std::memory_order_relaxed))
            break;
        const double x = (samples[i].seconds - xOffset) / xScale;
        if (!(x >= 0 && x <= width))
            break;
        const double y = height - (samples[i].value - yOffset) / yScale;
        if (!(y >= 0 && y <= B)) // also NaN
            break;
        const int column = static_cast<int>(x + 0.5); // x, y >= 0: the cast truncates as rnd does
        const int row = static_cast<int>(y + 0.5);
        const bool moved = (column != prevColumn) | (row != prevRow);
        out[n] = QPoint(column, row);
        n += moved;
        prevColumn = moved ? column : prevColumn;
        prevRow = moved ? row : prevRow;
        lastMoved = moved ? i : lastMoved;
    }
    state.moved = state.moved || n > 0;
    state.prevColumn = prevColumn;
    state.prevRow = prevRow;
    state.lastMoved = lastMoved;
    state.added = n;
    return i;
}

// Outside the band on one side, with the previous point there too, a sample adds no point
// and draws nothing: it only becomes the previous point unless it lands on that one's
// pixel. So whole blocks of the summary whose extremes lie on that side (the pixel
// arithmetic is monotonic in the value and in the time, so a block's ends and extremes
// bound all its samples) are passed over without reading a sample. Starts at sample `i`
// (aligned to the smallest block); returns the first sample not passed over.
std::size_t OutsideBandStretch(const SeriesSummary &summary, std::size_t i, std::size_t count, const ViewParams &v,
                               int W, int H, bool above)
{
    const int levels = summary.levels();
    const double B = H - 2;
    while (i < count && (i & kSmallestBlockMask) == 0) {
        const int aligned = i == 0 ? levels - 1 : std::countr_zero(i) - SeriesSummary::kFirstShift;
        bool taken = false;
        for (int level = std::min(levels - 1, aligned); level >= 0 && !taken; --level) {
            const int shift = SeriesSummary::kFirstShift + level;
            const std::size_t size = std::size_t(1) << shift;
            if (i + size > count)
                continue;
            const SeriesSummary::Block &b = summary.block(level, i >> shift);
            if (b.mixed())
                continue;
            // As the walk computes x and y for a sample.
            const double xFirst = (b.firstSeconds - v.xOffset) / v.xScale;
            const double xLast = (b.lastSeconds - v.xOffset) / v.xScale;
            if (!(xFirst >= 0 && xFirst <= W && xLast >= 0 && xLast <= W))
                continue;
            const double y1 = H - (b.highest - v.yOffset) / v.yScale;
            const double y2 = H - (b.lowest - v.yOffset) / v.yScale;
            if (above ? !(y1 < 0 && y2 < 0) : !(y1 > B && y2 > B))
                continue;
            i += size;
            taken = true;
        }
        if (!taken)
            break;
    }
    return i;
}

} // namespace

bool ColumnsAreCrowded(const SampleList &series, const SeriesStats &stats, const ViewParams &view)
{
    if (series.empty())
        return false;
    const double xScale = view.xScale == 0 ? 1.0 : view.xScale;
    const double span = std::max(1.0, double(stats.lastSeconds) - double(series.front().seconds));
    return xScale * double(series.size()) / span >= kCrowdedColumn;
}

PassOutcome DrawSeriesPass(QImage &image, const SampleList &series, const SeriesStats &stats, DrawingParameters params,
                           const std::atomic<bool> &cancel, SeriesPassCounts *countsOut, const TouchedRows *dirty,
                           std::vector<QPoint> *pointStorage, const SeriesSummary *summary, SummaryUse use)
{
    SeriesPassCounts localCounts;
    SeriesPassCounts &counts = countsOut ? *countsOut : localCounts;
    const int W = params.width;
    const int H = params.height;
    if (series.empty() || image.isNull())
        return PassOutcome::Nothing;

    counts.touched.reset();
    if (dirty)
        dirty->clear(image);
    const bool coverage = image.format() == QImage::Format_Alpha8;
    const PixelTarget target = coverage ? PixelTarget{} : PixelTarget::Of(image);
    const CoverageTarget coverageTarget = coverage ? CoverageTarget::Of(image) : CoverageTarget{};
    QPainter painter(&image);
    if (!dirty)
        FillWhite(painter, QRect(0, 0, W, H), true);
    ViewParams v = params.view;
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;

    // Quick reject: the whole series lies below or above the band.
    if (H - (stats.maximum - v.yOffset) / v.yScale > H - 2 || H - (stats.minimum - v.yOffset) / v.yScale < 0)
        return PassOutcome::Nothing;

    const double B = H - 2;
    QPen pen(ToQColor(params.color));
    pen.setWidth(1);
    std::vector<QPoint> localPoints;
    PointBuffer buf(painter, target, coverageTarget, pen, pointStorage ? *pointStorage : localPoints, counts);

    double prevX = -1, prevY = 0, x = 0, gapY = 0;
    bool inGap = false;

    // The first sample: found by the halving search once the view starts past 10 s.
    const auto last = static_cast<std::int32_t>(stats.lastSeconds);
    std::int32_t t0 = static_cast<std::int32_t>(std::clamp(std::trunc(v.xOffset - 2), 0.0, double(std::max(last, 0))));
    std::size_t first = 0;
    if (t0 >= 11) {
        const std::ptrdiff_t found = FindSample(series, t0);
        if (found >= 1)
            first = static_cast<std::size_t>(found);
    }
    counts.firstSample = first;

    auto crossing = [&](double y0, double y, double e) {
        const double k = (x == prevX) ? 0.0 : (y - y0) / (x - prevX);
        const double column = (k == 0.0) ? prevX : prevX + (e - y0) / k;
        buf.add(column, e);
    };

    // The summary pays where many samples share a column; where few do, the plain walk is
    // quicker. Both give the same points once the column runs are collapsed.
    if (summary && use == SummaryUse::WhereColumnsAreCrowded && !ColumnsAreCrowded(series, stats, v))
        summary = nullptr;

    bool cancelled = false;
    const SamplePoints samples = series.points();
    const std::size_t sampleCount = series.size();
    for (std::size_t i = first; i < sampleCount; ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        const SamplePoint s = samples[i];
        x = (s.seconds - v.xOffset) / v.xScale;
        if (x < 0)
            continue;
        if (x > W)
            break;
        if (summary && !inGap && (i & kSmallestBlockMask) == 0 && (prevY < 0 || prevY > B)) {
            const std::size_t stop = OutsideBandStretch(*summary, i, sampleCount, v, W, H, prevY < 0);
            if (stop != i) {
                // The previous point is the last sample that did not land on the pixel of
                // the one before it: the first of the trailing samples on the last one's
                // pixel, or the previous point itself when they reach back to it.
                auto pixelOf = [&](const SamplePoint &d) {
                    return std::pair(rnd((d.seconds - v.xOffset) / v.xScale),
                                     rnd(H - (d.value - v.yOffset) / v.yScale));
                };
                const auto lastPixel = pixelOf(samples[stop - 1]);
                std::size_t k = stop - 1;
                while (k > i && pixelOf(samples[k - 1]) == lastPixel)
                    --k;
                if (k != i || std::pair(rnd(prevX), rnd(prevY)) != lastPixel) {
                    prevX = (samples[k].seconds - v.xOffset) / v.xScale;
                    prevY = H - (samples[k].value - v.yOffset) / v.yScale;
                }
                i = stop - 1;
                continue;
            }
        }
        if (!inGap && prevY >= 0 && prevY <= B) {
            // prevX is -1 or within 0 .. W and prevY in the band, so their pixel fits an int.
            InBandState run;
            run.prevColumn = static_cast<int>(rnd(prevX));
            run.prevRow = static_cast<int>(rnd(prevY));
            std::size_t stop = i;
            if (summary) {
                // Where times never go back, one call passes the columns 0 .. W once and keeps
                // seven points a column at most.
                const std::size_t most = stats.timesOrdered
                                             ? std::min(sampleCount - i, 7 * (std::size_t(std::max(W, 0)) + 2))
                                             : sampleCount - i;
                stop = SummaryInBandRun(samples, i, sampleCount, *summary, v, W, H, cancel, buf.room(most), run);
                buf.commit(run.added);
            } else {
                // In stretches: the walk carries its state from one to the next, so the points
                // are those of one walk.
                for (;;) {
                    const std::size_t end = std::min(sampleCount, stop + kStretchSamples);
                    stop = InBandRun(samples, stop, end, v, W, H, cancel, buf.room(end - stop), run);
                    buf.commit(run.added);
                    if (stop != end || end == sampleCount)
                        break;
                    buf.collapseFinishedColumns();
                }
            }
            if (run.moved) {
                // The previous point as the step computed it: the same expressions, so the
                // very same values.
                const SamplePoint p = samples[run.lastMoved];
                prevX = (p.seconds - v.xOffset) / v.xScale;
                prevY = H - (p.value - v.yOffset) / v.yScale;
            }
            if (stop != i) {
                i = stop - 1; // the loop's step brings it to the sample that left the common case
                continue;
            }
        }
        if (std::isnan(s.value)) {
            if (!inGap) {
                inGap = true;
                buf.flush(false);
                gapY = prevY;
                x = prevX;
                if (gapY >= 0 && gapY <= B)
                    buf.add(x, gapY);
            }
            prevX = x;
            continue;
        }
        if (inGap && gapY >= 0 && gapY <= B)
            buf.add(x, gapY);
        const double y = H - (s.value - v.yOffset) / v.yScale;
        if (rnd(x) == rnd(prevX) && rnd(y) == rnd(prevY))
            continue; // same pixel as the previous point
        const double y0 = inGap ? gapY : prevY;
        if (y0 > B && y <= B)
            crossing(y0, y, B);
        else if (y0 < 0 && y >= 0)
            crossing(y0, y, 0);
        if (prevX >= 0) {
            bool leaves = false;
            if (y > B && y0 <= B) {
                crossing(y0, y, B);
                leaves = true;
            } else if (y < 0 && y0 >= 0) {
                crossing(y0, y, 0);
                leaves = true;
            }
            if (leaves) {
                buf.flush(inGap);
                inGap = false;
            }
        }
        prevX = x;
        prevY = y;
        if (y >= 0 && y <= B) {
            if (inGap) {
                buf.add(x, y);
                buf.flush(true);
            }
            buf.add(x, y);
        }
        inGap = false;
    }
    if (inGap) {
        inGap = false;
        if (gapY >= 0 && gapY <= B) {
            buf.add(x, gapY);
            buf.flush(true);
        }
    } else {
        buf.flush(false);
    }
    return cancelled ? PassOutcome::Cancelled : PassOutcome::Completed;
}

QString LabelTextOf(const data_point_label &label)
{
    return QLatin1Char('(') + FormatSeconds(label.seconds) + QLatin1Char(',') + formatFixed(label.value, 1, false) +
           QLatin1Char(')');
}

namespace {

QRgb ChannelPixel(std::uint32_t color)
{
    return ToQColor(color).rgba();
}

ViewParams LabelView(const DrawingParameters &params)
{
    ViewParams v = params.view;
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;
    return v;
}

bool PaintLabels(QPainter &p, const std::vector<const data_point_label *> &labels, const DrawingParameters &params,
                 const std::atomic<bool> &cancel)
{
    const ViewParams v = LabelView(params);
    const int W = params.width;
    const int H = params.height;
    const QColor color = ToQColor(params.color);
    const QFontMetrics fm = p.fontMetrics();
    const int h = fm.height();
    for (const data_point_label *label : labels) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const double x = (label->seconds - v.xOffset) / v.xScale;
        const double y = H - (label->value - v.yOffset) / v.yScale;
        if (!(x >= 0 && x <= W && y >= 0 && y <= H))
            continue;
        const int offset = label->above ? -25 : 25 - h;
        const int step = label->above ? -h : h;
        p.setPen(QPen(color, 1, Qt::SolidLine));
        p.setBrush(color);
        p.drawEllipse(
            QRect(QPoint(CutToPixel(x - 2), CutToPixel(y - 2)), QPoint(CutToPixel(x + 3) - 1, CutToPixel(y + 3) - 1)));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 1, Qt::DotLine));
        p.drawLine(CutToPixel(x), CutToPixel(y), CutToPixel(x + 12), CutToPixel(y + offset + h / 2));
        p.setPen(color);
        const QString first = LabelTextOf(*label);
        p.drawText(CutToPixel(x + 12), CutToPixel(y + offset) + fm.ascent(), first);
        p.drawText(CutToPixel(x + 12), CutToPixel(y + offset + step) + fm.ascent(), label->text);
    }
    return true;
}

// Where PaintLabels may set pixels, generously (a larger area changes no pixel).
QRect LabelArea(const QImage &image, const std::vector<const data_point_label *> &labels,
                const DrawingParameters &params)
{
    const ViewParams v = LabelView(params);
    const QFontMetrics fm(QFont(), &image);
    const int h = fm.height();
    QRect area;
    for (const data_point_label *label : labels) {
        const double x = (label->seconds - v.xOffset) / v.xScale;
        const double y = params.height - (label->value - v.yOffset) / v.yScale;
        if (!(x >= 0 && x <= params.width && y >= 0 && y <= params.height))
            continue;
        const int textWidth = std::max(fm.horizontalAdvance(LabelTextOf(*label)), fm.horizontalAdvance(label->text));
        area |= QRect(CutToPixel(x) - 2 * h, CutToPixel(y) - 25 - 3 * h, 2 * h + 12 + textWidth + 2 * h, 50 + 6 * h);
    }
    return area.intersected(image.rect());
}

} // namespace

bool DrawSeriesLabels(QImage &image, const std::vector<const data_point_label *> &labels, DrawingParameters params,
                      const std::atomic<bool> &cancel, std::vector<ExactPixel> *exact)
{
    if (labels.empty() || image.isNull())
        return true;
    if (image.format() != QImage::Format_Alpha8) {
        QPainter p(&image);
        return PaintLabels(p, labels, params, cancel);
    }
    // On coverage the labels are painted in colour on a picture of the pixels beneath them,
    // as on a layer of colours, and their coverage taken back: the same blend, so the same
    // pixels once composed.
    const QRect area = LabelArea(image, labels, params);
    if (area.isEmpty())
        return true;
    const QRgb color = ChannelPixel(params.color);
    QImage scratch(area.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < area.height(); ++y) {
        const uchar *from = image.constScanLine(area.top() + y) + area.left();
        auto *to = reinterpret_cast<QRgb *>(scratch.scanLine(y));
        for (int x = 0; x < area.width(); ++x)
            to[x] = CoveredPixel(color, from[x]);
    }
    bool drawn = false;
    {
        QPainter p(&scratch);
        p.translate(-area.topLeft());
        drawn = PaintLabels(p, labels, params, cancel);
    }
    if (!drawn)
        return false;
    for (int y = 0; y < area.height(); ++y) {
        uchar *to = image.scanLine(area.top() + y) + area.left();
        const auto *from = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
        for (int x = 0; x < area.width(); ++x) {
            const QRgb pixel = from[x];
            to[x] = static_cast<uchar>(qAlpha(pixel));
            if (pixel != CoveredPixel(color, to[x]) && exact)
                exact->push_back(ExactPixel{area.left() + x, area.top() + y, pixel});
        }
    }
    return true;
}

} // namespace runscope
