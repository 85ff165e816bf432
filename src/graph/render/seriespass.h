#pragma once
// The drawing pass of a sample channel: samples to pixels, thinned to one point per
// pixel change, clipped to the band of rows 0 .. H - 2 with exact edge points, runs of
// NaN bridged by a dotted level step, drawn as polylines. Pure: an image in, pixels out.

#include "drawparams.h"
#include "layer.h"
#include "seriessummary.h"
#include "touchedrows.h"

#include <logdata/rundata.h>

#include <QImage>
#include <QPoint>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

namespace runscope {

// Values the pass needs about its series, computed once.
struct SeriesStats {
    double minimum = 1.7e308;
    double maximum = -1.7e308;
    std::int32_t lastSeconds = 0;
    bool timesOrdered = false; // no sample's time is before the one before it
};
SeriesStats ComputeSeriesStats(const SampleList &series);

// Counts a test or benchmark may read after a pass.
struct SeriesPassCounts {
    std::size_t points = 0;    // points added to the buffer
    std::size_t polylines = 0; // polylines drawn
    std::size_t firstSample = 0;
    TouchedRows touched; // pixels the lines may have painted
};

// Draws `series` on `image` (already width x height, the caller holds its lock).
// Returns Nothing without touching pixels outside the fill when the quick reject
// applies, Cancelled when `cancel` became true at some sample.
// The pass first makes the whole image white (transparent); when the caller knows that
// only the pixels in `dirty` may be painted, only those are cleared. `pointStorage`, when
// given, is the point buffer's storage, kept by the caller from pass to pass.
// `summary`, when given, is the summary of `series`: where many samples share a pixel
// column the pass walks it instead of every sample, and draws the very same pixels.
// True where `view` puts so many samples of `series` into a pixel column on average that
// the pass walks the summary (where one is given).
bool ColumnsAreCrowded(const SampleList &series, const SeriesStats &stats, const ViewParams &view);

enum class SummaryUse {
    WhereColumnsAreCrowded, // where the view puts many samples into a column
    Everywhere,             // wherever it applies (tests compare both walks with it)
};
PassOutcome DrawSeriesPass(QImage &image, const SampleList &series, const SeriesStats &stats, DrawingParameters params,
                           const std::atomic<bool> &cancel, SeriesPassCounts *counts = nullptr,
                           const TouchedRows *dirty = nullptr, std::vector<QPoint> *pointStorage = nullptr,
                           const SeriesSummary *summary = nullptr, SummaryUse use = SummaryUse::WhereColumnsAreCrowded);

// The text of a label: "(" + time + "," + value with one decimal, no leading zero + ")".
QString LabelTextOf(const data_point_label &label);

// Draws the labels of a channel (under the caller's lock). Returns false when cancelled.
// On a coverage image, the pixels the coverage and the colour do not give are added to
// `exact` in row order.
bool DrawSeriesLabels(QImage &image, const std::vector<const data_point_label *> &labels, DrawingParameters params,
                      const std::atomic<bool> &cancel, std::vector<ExactPixel> *exact = nullptr);

} // namespace runscope
