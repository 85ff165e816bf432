#pragma once
// The common case of the channel pass (outside a gap, from a point in the band to values
// in it) over a series summary: where many samples share a pixel column, the column costs
// a few steps instead of one per sample, and the points it gives, once the column runs are
// collapsed (columnruns.h), are the very points the sample-by-sample walk gives. So both
// draw the same pixels.
//
// Per column the walk gives the samples' rows with repeats dropped. A run of more than six
// points in a column collapses to its first two and last two points with its lowest and
// highest row between, so it is enough to know those: the first points are walked sample by
// sample, whole blocks of the summary in the column then only widen the range of rows, and
// the last two points are found walking back from the column's end.

#include "seriessummary.h"
#include "viewparams.h"

#include <QPoint>

#include <atomic>
#include <cstddef>

namespace runscope {

// The state the common case carries between calls (shared with the sample walk).
struct InBandState {
    int prevColumn = 0, prevRow = 0; // the previous point's pixel
    std::size_t lastMoved = 0;       // the sample of the last point kept
    bool moved = false;              // a point was kept
    std::size_t added = 0;           // points written to `out`
};

// Starts at sample `i`; writes at most `count - i` points to `out`; returns the index of
// the first sample it did not take (its x left 0 .. W, its value is NaN or outside the
// band, or a cancel came). `summary` must be the summary of `samples`.
std::size_t SummaryInBandRun(SamplePoints samples, std::size_t i, std::size_t count, const SeriesSummary &summary,
                             const ViewParams &v, int W, int H, const std::atomic<bool> &cancel, QPoint *out,
                             InBandState &state);

} // namespace runscope
