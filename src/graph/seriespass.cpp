/*
 * Draws one series of a run into a layer image and puts labels on chosen samples.
 * ComputeSeriesStats gives the last time and the value range that DrawSeriesPass needs for its
 * quick reject and its starting search. DrawSeriesPass walks the samples from left to right and
 * feeds rounded pixels to a PointBuffer, which draws each run of points as one polyline. Runs are
 * solid through values, dotted across NaN gaps, and cut where the line leaves rows 0 to H - 2.
 */
#include "seriespass.h"

#include "layer.h"
#include "timeformat.h"

#include <logdata/numbers.h>
#include <logdata/samplesearch.h>

#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <climits>
#include <cmath>

namespace runscope {

// lastSeconds is the final sample's time even when its value is NaN; NaN values never move the
// range.
SeriesStats ComputeSeriesStats(const SampleList &series)
{
    SeriesStats s;
    for (const SampleData &d : series) {
        s.lastSeconds = d.seconds;
        if (!std::isnan(d.value)) {
            s.maximum = std::max(s.maximum, d.value);
            s.minimum = std::min(s.minimum, d.value);
        }
    }
    return s;
}

namespace {

double rnd(double v) { return std::trunc(v + 0.5); }

// The point buffer: points collect until a flush draws them as one polyline.
class PointBuffer {
public:
    PointBuffer(QPainter &painter, QPen pen, std::size_t capacity, SeriesPassCounts &counts)
        : m_painter(painter), m_pen(pen), m_counts(counts)
    {
        m_points.reserve(capacity + 4);
    }
    void add(double x, double y)
    {
        const QPoint p(static_cast<int>(rnd(x)), static_cast<int>(rnd(y)));
        m_points.push_back(p);
        ++m_counts.points;
        m_minX = std::min(m_minX, p.x());
        m_maxX = std::max(m_maxX, p.x());
        m_minY = std::min(m_minY, p.y());
        m_maxY = std::max(m_maxY, p.y());
    }
    // Covers every point added since construction, flushed ones included, with a pixel of margin;
    // it stays empty while no point has been added.
    QRect bounds() const
    {
        if (m_minX > m_maxX)
            return QRect();
        return QRect(QPoint(m_minX - 1, m_minY - 1), QPoint(m_maxX + 1, m_maxY + 1));
    }
    // Fewer than two points: nothing drawn, the point stays to start the next polyline.
    void flush(bool dotted)
    {
        if (m_points.size() < 2)
            return;
        m_pen.setStyle(dotted ? Qt::DotLine : Qt::SolidLine);
        m_painter.setPen(m_pen);
        m_painter.drawPolyline(m_points.data(), static_cast<int>(m_points.size()));
        ++m_counts.polylines;
        // The next polyline starts empty, so the gap and crossing code adds its starting point
        // again.
        m_points.clear();
    }

private:
    QPainter &m_painter;
    QPen m_pen;
    SeriesPassCounts &m_counts;
    std::vector<QPoint> m_points;
    int m_minX = INT_MAX, m_maxX = INT_MIN, m_minY = INT_MAX, m_maxY = INT_MIN;
};

} // namespace

PassOutcome DrawSeriesPass(QImage &image, const SampleList &series, const SeriesStats &stats,
                           DrawingParameters params, const std::atomic<bool> &cancel,
                           SeriesPassCounts *countsOut, std::optional<QRect> dirty)
{
    SeriesPassCounts localCounts;
    SeriesPassCounts &counts = countsOut ? *countsOut : localCounts;
    const int W = params.width;
    const int H = params.height;
    if (series.empty() || image.isNull())
        return PassOutcome::Nothing;

    QPainter painter(&image);
    const QRect clearRect = dirty ? dirty->intersected(QRect(0, 0, W, H)) : QRect(0, 0, W, H);
    if (!clearRect.isEmpty())
        FillWhite(painter, clearRect, true);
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
    PointBuffer buf(painter, pen, series.size(), counts);

    // prevX = -1 marks that no sample has been placed yet, which keeps the leave test below off
    // for the first one.
    double prevX = -1, prevY = 0, x = 0, gapY = 0;
    bool inGap = false;

    // The first sample: found by the halving search once the view starts past 10 s.
    const auto last = static_cast<std::int32_t>(stats.lastSeconds);
    // The walk starts two seconds before the left edge, clamped to the run; an xOffset of 100.3
    // searches for 98. A search result below 1 leaves the walk at sample 0.
    std::int32_t t0 = static_cast<std::int32_t>(std::clamp(std::trunc(v.xOffset - 2), 0.0, double(std::max(last, 0))));
    std::size_t first = 0;
    if (t0 >= 11) {
        const std::ptrdiff_t found = FindSample(series, t0);
        if (found >= 1)
            first = static_cast<std::size_t>(found);
    }
    counts.firstSample = first;

    // Linear interpolation from (prevX, y0) to (x, y) finds the column where the line meets row e.
    // Example: prevX 10, y0 410, x 20, y 390 and e 398 give k = -2 and column 16.
    auto crossing = [&](double y0, double y, double e) {
        const double k = (x == prevX) ? 0.0 : (y - y0) / (x - prevX);
        const double column = (k == 0.0) ? prevX : prevX + (e - y0) / k;
        buf.add(column, e);
    };

    bool cancelled = false;
    for (std::size_t i = first; i < series.size(); ++i) {
        if (cancel.load(std::memory_order_relaxed)) {
            cancelled = true;
            break;
        }
        const SampleData &s = series[i];
        x = (s.seconds - v.xOffset) / v.xScale;
        if (x < 0)
            continue;
        if (x > W)
            break;
        if (std::isnan(s.value)) {
            // The first NaN of a run ends the solid line and starts the dotted one at the last
            // drawn point, if that point lies in the band.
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
        // Back from a gap, the dotted line runs level at the last value out to this sample's
        // column.
        if (inGap && gapY >= 0 && gapY <= B)
            buf.add(x, gapY);
        const double y = H - (s.value - v.yOffset) / v.yScale;
        if (rnd(x) == rnd(prevX) && rnd(y) == rnd(prevY))
            continue; // same pixel as the previous point
        const double y0 = inGap ? gapY : prevY;
        // Entering the band from below or from above adds the point where the line crosses its
        // edge.
        if (y0 > B && y <= B)
            crossing(y0, y, B);
        else if (y0 < 0 && y >= 0)
            crossing(y0, y, 0);
        if (prevX >= 0) {
            bool leaves = false;
            // A step that passes through the whole band, from y0 > B to y < 0, adds both crossings
            // and is flushed as one short line.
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
            // The dotted piece from the gap ends at this sample, and the sample starts the next
            // solid polyline.
            if (inGap) {
                buf.add(x, y);
                buf.flush(true);
            }
            buf.add(x, y);
        }
        inGap = false;
    }
    // A gap still open at the end runs dotted at its level out to the last column reached.
    if (inGap) {
        inGap = false;
        if (gapY >= 0 && gapY <= B) {
            buf.add(x, gapY);
            buf.flush(true);
        }
    } else {
        buf.flush(false);
    }
    counts.bounds = buf.bounds().intersected(image.rect());
    return cancelled ? PassOutcome::Cancelled : PassOutcome::Completed;
}

QString LabelTextOf(const data_point_label &label)
{
    return QLatin1Char('(') + FormatSeconds(label.seconds) + QLatin1Char(',') +
           formatFixed(label.value, 1, false) + QLatin1Char(')');
}

// Returns false only when cancelled; labels outside the panel are skipped.
bool DrawSeriesLabels(QImage &image, const std::vector<const data_point_label *> &labels,
                      DrawingParameters params, const std::atomic<bool> &cancel)
{
    if (labels.empty() || image.isNull())
        return true;
    ViewParams v = params.view;
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;
    const int W = params.width;
    const int H = params.height;
    const QColor color = ToQColor(params.color);
    QPainter p(&image);
    const QFontMetrics fm = p.fontMetrics();
    const int h = fm.height();
    auto cut = [](double d) { return static_cast<int>(std::trunc(d)); };
    for (const data_point_label *label : labels) {
        if (cancel.load(std::memory_order_relaxed))
            return false;
        const double x = (label->seconds - v.xOffset) / v.xScale;
        const double y = H - (label->value - v.yOffset) / v.yScale;
        if (!(x >= 0 && x <= W && y >= 0 && y <= H))
            continue;
        // With h = 14 and a label below its point, the first line's top sits at y + 11 and the
        // second at y + 25. The dotted leader ends at y + 18, the middle of the first line.
        const int offset = label->above ? -25 : 25 - h;
        const int step = label->above ? -h : h;
        p.setPen(QPen(color, 1, Qt::SolidLine));
        p.setBrush(color);
        // A filled dot five pixels across: at x = 100.0 it spans columns 98 to 102.
        p.drawEllipse(QRect(QPoint(cut(x - 2), cut(y - 2)), QPoint(cut(x + 3) - 1, cut(y + 3) - 1)));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 1, Qt::DotLine));
        p.drawLine(cut(x), cut(y), cut(x + 12), cut(y + offset + h / 2));
        p.setPen(color);
        const QString first = LabelTextOf(*label);
        p.drawText(cut(x + 12), cut(y + offset) + fm.ascent(), first);
        p.drawText(cut(x + 12), cut(y + offset + step) + fm.ascent(), label->text);
    }
    return true;
}

} // namespace runscope
