#include "graphdrawingthread.h"

namespace runscope {

TGraphDrawingThread::TGraphDrawingThread(Layer &layer, int channel, DrawingThreadOwner &owner, const SampleList &series)
    : TDrawingThread(layer, channel, owner), m_series(series)
{
    Start();
}

TGraphDrawingThread::~TGraphDrawingThread()
{
    Shutdown();
}

bool TGraphDrawingThread::AddLabel(const data_point_label *label)
{
    std::lock_guard lock(m_labelsMutex);
    for (const data_point_label *l : m_labels)
        if (l->value == label->value && l->seconds == label->seconds)
            return false;
    m_labels.push_back(label);
    return true;
}

const data_point_label *TGraphDrawingThread::FindLabel(const data_point_label &label) const
{
    std::lock_guard lock(m_labelsMutex);
    for (const data_point_label *l : m_labels)
        if (l->value == label.value && l->seconds == label.seconds)
            return l;
    return nullptr;
}

bool TGraphDrawingThread::RemoveLastLabel(const data_point_label *label)
{
    std::lock_guard lock(m_labelsMutex);
    if (m_labels.empty() || m_labels.back() != label)
        return false;
    m_labels.pop_back();
    return true;
}

QString TGraphDrawingThread::LabelText(const data_point_label &label) const
{
    return LabelTextOf(label);
}

void TGraphDrawingThread::SetLabelText(data_point_label &label, const QString &text)
{
    std::lock_guard lock(m_labelsMutex);
    label.text = text;
}

PassOutcome TGraphDrawingThread::RunPass(QImage &image, const DrawingParameters &parameters,
                                         const std::atomic<bool> &cancel)
{
    // Under the layer lock, as the pass: a coverage layer's colour and its exact pixels.
    m_layer.color = ToQColor(parameters.color).rgba();
    m_layer.exact.clear();
    if (!m_stats)
        m_stats = ComputeSeriesStats(m_series);
    // The summary is made the first time a view needs it.
    if (!m_summary && ColumnsAreCrowded(m_series, *m_stats, parameters.view))
        m_summary.emplace(m_series);
    // Everything but what the previous pass painted is already transparent (a layer made
    // anew by a resize is transparent all over).
    SeriesPassCounts counts;
    const PassOutcome outcome = DrawSeriesPass(image, m_series, *m_stats, parameters, cancel, &counts, &m_touched,
                                               &m_points, m_summary ? &*m_summary : nullptr);
    // Under the layer lock, as the pass.
    m_touched = counts.touched;
    m_layer.content = m_touched.bounds().intersected(image.rect());
    if (outcome != PassOutcome::Completed)
        return outcome;
    std::lock_guard lock(m_labelsMutex);
    if (!m_labels.empty()) {
        m_touched.addRect(image.rect());
        m_layer.content = image.rect();
    }
    return DrawSeriesLabels(image, m_labels, parameters, cancel, &m_layer.exact) ? PassOutcome::Completed
                                                                                 : PassOutcome::Cancelled;
}

} // namespace runscope
