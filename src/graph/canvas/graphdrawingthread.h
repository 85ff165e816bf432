#pragma once
// The drawing thread of a sample channel (every channel but 13) and its labels.

#include "drawingthread.h"
#include "graph/render/seriespass.h"

#include <optional>
#include <vector>

namespace runscope {

class TGraphDrawingThread : public TDrawingThread {
public:
    // `series` must stay unchanged and alive until Shutdown returns.
    TGraphDrawingThread(Layer &layer, int channel, DrawingThreadOwner &owner, const SampleList &series);
    ~TGraphDrawingThread() override;

    // Labels are not owned; each must keep its address while it is in the list.
    // Guarded against the pass: these may be called while the layer draws.
    bool AddLabel(const data_point_label *label) override;
    const data_point_label *FindLabel(const data_point_label &label) const override;
    bool RemoveLastLabel(const data_point_label *label) override;
    QString LabelText(const data_point_label &label) const override;
    void SetLabelText(data_point_label &label, const QString &text) override;

protected:
    bool NothingToDraw() const override { return m_series.empty(); }
    PassOutcome RunPass(QImage &image, const DrawingParameters &parameters, const std::atomic<bool> &cancel) override;

private:
    const SampleList &m_series;
    std::optional<SeriesStats> m_stats;     // computed by the first pass, on the drawing thread
    std::optional<SeriesSummary> m_summary; // made by the first pass whose view is crowded
    std::vector<QPoint> m_points;           // the point buffer, kept from pass to pass
    TouchedRows m_touched;                  // what the last pass painted; under the layer lock
    mutable std::mutex m_labelsMutex;
    std::vector<const data_point_label *> m_labels;
};

} // namespace runscope
