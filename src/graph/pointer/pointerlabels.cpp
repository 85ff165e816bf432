// The label, area and colour-pick side of the pointer controller.
#include "pointercontroller.h"

#include "graph/canvas/graphcanvas.h"
#include "graph/render/timeformat.h"

#include <logdata/numbers.h>
#include <logdata/samplesearch.h>

#include <cmath>

namespace runscope {

PointerController::Nearest PointerController::NearestSample(std::int32_t t, double v, int channelFilter) const
{
    Nearest best;
    // The starting distance; a sample at least this far from v is never chosen.
    double bestDistance = 999999999;
    for (int c = 0; c < kChannelCount; ++c) {
        // Channel chActivities, channels the filter excludes and hidden channels are skipped.
        if (c == chActivities || (channelFilter >= 0 && c != channelFilter) || !m_canvas.ChannelShown(c))
            continue;
        const SampleList &series = m_canvas.run().samples(c);
        if (series.empty())
            continue;
        const std::ptrdiff_t i = FindSample(series, t);
        const double value = series[std::size_t(i)].value;
        if (std::isnan(value))
            continue;
        const double distance = std::abs(value - v);
        // A strict < keeps the lower channel when two are equally near.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = {c, i};
        }
    }
    return best;
}

bool PointerController::AddLabelAt(const QString &text, int x, int y, int channelFilter)
{
    if (m_canvas.notReady() || m_canvas.closing())
        return false;
    const std::int32_t t = WholeSecondAt(x);
    // A time past the end of the run gets no label.
    if (t > m_canvas.run().totalSeconds)
        return false;
    const Nearest nearest = NearestSample(t, ValueAt(y), channelFilter);
    if (nearest.channel < 0)
        return false;
    // A label needs its channel's drawing thread; without one nothing is stored.
    TDrawingThread *thread = m_canvas.EnsureThread(nearest.channel);
    if (!thread)
        return false;
    const SampleData &sample = m_canvas.run().samples(nearest.channel)[std::size_t(nearest.index)];
    const ViewParams &v = m_canvas.requestedView();
    data_point_label label;
    label.value = sample.value;
    label.seconds = sample.seconds;
    label.text = text;
    // The label goes above the point when the press is above the point's screen row, which is Hc()
    // - (value - yOffset)/yScale.
    label.above = y < Hc() - (sample.value - v.yOffset) / v.yScale;

    // The store keeps the label's address; the thread's list points into it.
    LabelStore &labels = m_canvas.labels();
    data_point_label &stored = labels.add(std::move(label));
    bool edited = false;
    // When the thread refuses the label, the copy just stored is dropped again, and the label
    // already on that point is searched for in the store by address.
    if (!thread->AddLabel(&stored)) {
        const data_point_label probe = stored;
        labels.dropLast();
        // The same point again: its text is edited instead.
        if (const data_point_label *existing = thread->FindLabel(probe)) {
            for (std::size_t i = 0; i < labels.size(); ++i) {
                if (&labels[i] != existing)
                    continue;
                auto &mine = const_cast<data_point_label &>(labels[i]);
                const auto answer = m_canvas.host().ports().inputText(
                    QStringLiteral("Data point label"),
                    QStringLiteral("Label for the data point: ") + thread->LabelText(mine), mine.text);
                // Cancelling the dialog or keeping the same text edits nothing.
                if (answer && *answer != mine.text) {
                    thread->SetLabelText(mine, *answer);
                    edited = true;
                }
                break;
            }
        }
    } else {
        edited = true;
    }
    // The layer is redrawn even when nothing was edited; only an edit marks the labels as changed.
    m_canvas.RedrawLayer(nearest.channel);
    if (edited)
        m_canvas.NoteLabelsChanged();
    return true;
}

bool PointerController::RemoveLatestLabel()
{
    LabelStore &labels = m_canvas.labels();
    if (labels.empty())
        return false;
    // The newest stored label is removed from the first channel thread that gives it up; when none
    // does, the store stays as it is.
    const data_point_label *last = &labels.back();
    for (int c = 0; c < kChannelCount; ++c) {
        TDrawingThread *thread = m_canvas.DrawingThread(c);
        if (thread && thread->RemoveLastLabel(last)) {
            labels.dropLast();
            m_canvas.RedrawLayer(c);
            m_canvas.NoteLabelsChanged();
            return true;
        }
    }
    return false;
}

int PointerController::NearestChannel() const
{
    // The nearest channel at the last pointer position over all channels, or -1 when there is
    // none.
    return NearestSample(WholeSecondAt(m_prevX), ValueAt(m_prevY), -1).channel;
}

// ---------------------------------------------------------------- area

void PointerController::AreaStart(int x, int y)
{
    // Reset first, so a start that finds no sample makes AreaEnd do nothing.
    m_areaChannel = -1;
    const std::int32_t t = WholeSecondAt(x);
    if (t > m_canvas.run().totalSeconds)
        return;
    const Nearest nearest = NearestSample(t, ValueAt(y), -1);
    if (nearest.channel < 0)
        return;
    m_areaChannel = nearest.channel;
    // The range starts and ends on the start sample until AreaEnd moves one end.
    m_areaStartSeconds = m_areaEndSeconds = m_canvas.run().samples(nearest.channel)[std::size_t(nearest.index)].seconds;
    m_areaStartIndex = m_areaEndIndex = nearest.index;
    m_areaStartX = x;
    m_areaStartY = y;
}

void PointerController::AreaEnd(int x, int y)
{
    if (m_areaChannel < 0)
        return;
    const SampleList &series = m_canvas.run().samples(m_areaChannel);
    const std::int32_t t = WholeSecondAt(x);
    if (t <= m_canvas.run().totalSeconds && !series.empty()) {
        const std::ptrdiff_t i = FindSample(series, t);
        const SampleData &sample = series[std::size_t(i)];
        if (!std::isnan(sample.value)) {
            // A release before the start moves the start instead, so the range always runs forward
            // in time.
            if (sample.seconds < m_areaStartSeconds) {
                m_areaStartSeconds = sample.seconds;
                m_areaStartIndex = i;
            } else {
                m_areaEndSeconds = sample.seconds;
                m_areaEndIndex = i;
            }
        }
    }
    // The number is the label count before this area's two labels are added.
    const QString number = QString::number(m_canvas.labels().size());
    bool stoppedAtNaN = false;
    // An empty range (the release on the start sample) sums nothing: 0.00 at both ends.
    const double sum = SumSamples(series, m_areaStartIndex, m_areaEndIndex, stoppedAtNaN);
    QString startText, endText;
    if (!stoppedAtNaN) {
        // The sum is scaled by 1/60 and shown with two decimals on both labels.
        const QString area = formatFixed(sum * (1.0 / 60.0), 2);
        startText = QStringLiteral("Area ") + number + QStringLiteral(" start : ") + area;
        endText = QStringLiteral("Area ") + number + QStringLiteral(" end : ") + area;
    } else {
        // When a NaN stopped the sum, the start label shows the partial sum unscaled and the end
        // label shows a question mark.
        startText = QStringLiteral("Area ") + number + QStringLiteral(" start : ") + formatFixed(sum, 2);
        endText = QStringLiteral("Area ") + number + QStringLiteral(" end : ?");
    }
    // The filter keeps both labels on the area's channel even where another curve is nearer.
    AddLabelAt(startText, m_areaStartX, m_areaStartY, m_areaChannel);
    AddLabelAt(endText, x, y, m_areaChannel);
    m_canvas.host().endAreaMode();
}

// ---------------------------------------------------------------- value tracker

QString PointerController::ValuesAtPointer() const
{
    if (m_canvas.notReady())
        return QString();
    const std::int32_t t = WholeSecondAt(m_prevX);
    // A time before 0 or past the end of the run shows nothing.
    if (t < 0 || t > m_canvas.run().totalSeconds)
        return QString();
    QStringList lines{FormatSeconds(t)};
    for (int c = 0; c < kChannelCount; ++c) {
        if (c == chActivities || !m_canvas.ChannelShown(c))
            continue;
        const SampleList &series = m_canvas.run().samples(c);
        if (series.empty())
            continue;
        const double value = series[std::size_t(FindSample(series, t))].value;
        QString caption = m_canvas.host().channelCaptionOf(c);
        QString unit;
        // "Autosampler load [N]": the bracketed part is the unit.
        const qsizetype open = caption.lastIndexOf(QLatin1Char('['));
        // open > 0 needs text before the bracket, so a caption that is only a bracket keeps its
        // whole text.
        if (open > 0 && caption.endsWith(QLatin1Char(']'))) {
            // Drops both brackets: "Load [N]" has size 8 and the bracket at 5, so mid(6, 1) gives
            // "N".
            unit = caption.mid(open + 1, caption.size() - open - 2);
            caption = caption.left(open).trimmed();
        }
        QString line =
            caption + QStringLiteral(": ") + (std::isnan(value) ? QStringLiteral("?") : formatFixed(value, 1));
        // A NaN value shows "?" without a unit.
        if (!unit.isEmpty() && !std::isnan(value))
            line += QLatin1Char(' ') + unit;
        lines << line;
    }
    // The run's event lines at t follow the channel values.
    lines << EventLinesAt(m_canvas.run(), m_canvas.events(), t);
    return lines.join(QLatin1Char('\n'));
}

} // namespace runscope
