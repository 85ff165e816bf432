/*
 * Plots one value per run against its start time, with both axes scaled to the samples' own range,
 * and marks the sample under the pointer with a ring and a line of text below the plot. setSamples
 * fixes the bounds that place uses. sampleAt searches through place. The mouse handlers keep
 * m_hot, which paintEvent draws and a click turns into the run's row for `clicked`.
 */
#include "trendview.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace runscope {

TrendView::TrendView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(300, 200);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void TrendView::setSamples(std::vector<TrendSample> samples, const QString &caption)
{
    m_samples = std::move(samples);
    m_caption = caption;
    // The old index may lie past the end of the new list.
    m_hot = -1;
    if (!m_samples.empty()) {
        const auto [lo, hi] = std::minmax_element(m_samples.begin(), m_samples.end(),
                                                  [](const auto &a, const auto &b) { return a.value < b.value; });
        m_low = lo->value;
        m_high = hi->value;
        // Seeded from the front sample and widened by the loop, so the samples need not arrive in
        // time order.
        m_first = m_samples.front().start.toMSecsSinceEpoch();
        m_last = m_samples.back().start.toMSecsSinceEpoch();
        for (const TrendSample &s : m_samples) {
            m_first = std::min(m_first, s.start.toMSecsSinceEpoch());
            m_last = std::max(m_last, s.start.toMSecsSinceEpoch());
        }
    }
    // Equal bounds would divide by zero in place. One sample of value 5 gives low 5 and high 6,
    // drawn at the bottom edge, and a single start time sits at the left edge.
    if (m_high <= m_low)
        m_high = m_low + 1;
    if (m_last <= m_first)
        m_last = m_first + 1;
    update();
}

QRectF TrendView::plotArea() const
{
    // Room on the left for the value labels, on top for the caption, and below for the dates and
    // the hovered run's text. A 300 by 200 widget gives x 60, y 24, 220 wide and 140 high; no side
    // drops below 10.
    return QRectF(60, 24, std::max(10, width() - 80), std::max(10, height() - 60));
}

QPointF TrendView::place(const TrendSample &s) const
{
    const QRectF a = plotArea();
    // Fractions of the time span from the left and of the value span from the bottom. In the 300
    // by 200 widget, a value halfway between low and high lands at y 164 minus 70, that is 94.
    const double x = static_cast<double>(s.start.toMSecsSinceEpoch() - m_first) / static_cast<double>(m_last - m_first);
    const double y = (s.value - m_low) / (m_high - m_low);
    return {a.left() + x * a.width(), a.bottom() - y * a.height()};
}

int TrendView::sampleAt(const QPointF &pos) const
{
    int best = -1;
    // Squared distance, so the reach is 8 pixels. With `<=`, a later sample at the same distance
    // wins over an earlier one.
    double bestDistance = 8 * 8;
    for (std::size_t i = 0; i < m_samples.size(); ++i) {
        const QPointF d = place(m_samples[i]) - pos;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void TrendView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF a = plotArea();
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(a);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRectF(a.left(), 2, a.width(), 20), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
    if (m_samples.empty()) {
        p.drawText(a, Qt::AlignCenter, QStringLiteral("No runs with this value"));
        return;
    }
    // The 56-wide boxes right-align the bounds just left of the plot, which starts at 60.
    p.drawText(QRectF(0, a.top() - 8, 56, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(m_high, 'g', 5));
    p.drawText(QRectF(0, a.bottom() - 8, 56, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(m_low, 'g', 5));
    const QString format = QStringLiteral("yyyy-MM-dd");
    p.drawText(QRectF(a.left(), a.bottom() + 4, 120, 16), Qt::AlignLeft,
               QDateTime::fromMSecsSinceEpoch(m_first).toString(format));
    p.drawText(QRectF(a.right() - 120, a.bottom() + 4, 120, 16), Qt::AlignRight,
               QDateTime::fromMSecsSinceEpoch(m_last).toString(format));
    p.setPen(QPen(QColor(0, 90, 200), 1));
    p.setBrush(QColor(0, 90, 200));
    for (const TrendSample &s : m_samples)
        p.drawEllipse(place(s), 2.5, 2.5);
    if (m_hot >= 0) {
        const TrendSample &s = m_samples[static_cast<std::size_t>(m_hot)];
        const QPointF at = place(s);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 5, 5);
        p.setPen(palette().color(QPalette::Text));
        const QString text = s.name + QStringLiteral("  ") + s.start.toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
                             QStringLiteral("  ") + QString::number(s.value, 'g', 6);
        // Cut in the middle so the run name's start and the value both stay visible.
        const QString shown = fontMetrics().elidedText(text, Qt::ElideMiddle, static_cast<int>(a.width()));
        p.drawText(QRectF(a.left(), a.bottom() + 22, a.width(), 16), Qt::AlignHCenter, shown);
    }
}

void TrendView::mouseMoveEvent(QMouseEvent *event)
{
    const int hot = sampleAt(event->position());
    // Repaints only when the hovered sample changes, not on every move.
    if (hot != m_hot) {
        m_hot = hot;
        setCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void TrendView::mousePressEvent(QMouseEvent *event)
{
    const int at = sampleAt(event->position());
    // An empty function is allowed; a click then does nothing.
    if (event->button() == Qt::LeftButton && at >= 0 && clicked)
        clicked(m_samples[static_cast<std::size_t>(at)].row);
}

void TrendView::leaveEvent(QEvent *)
{
    // No further move arrives once the pointer leaves, so the ring and text are dropped here.
    if (m_hot >= 0) {
        m_hot = -1;
        update();
    }
}

} // namespace runscope
