#include "summaryrun.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace runscope {

namespace {

constexpr int kKeptPoints = 7; // a column run longer than six collapses

// The pixel arithmetic of the sample walk, expression for expression, so that both give
// the very same values.
struct Pixels {
    double xOffset, xScale, yOffset, yScale, width, height, B;
    double x(const SamplePoint &s) const { return (s.seconds - xOffset) / xScale; }
    double y(double value) const { return height - (value - yOffset) / yScale; }
};

// The points of one stretch of consecutive samples in one column.
struct ColumnRun {
    int column = 0;
    // The seconds whose samples fall into the column (within 0 .. W): a block lies in the
    // column when its first and last times do. Empty (low > high) when not worked out.
    std::int64_t lowSeconds = 1, highSeconds = 0;
    std::size_t begin = 0; // its first sample
    int points = 0;        // points the sample walk would keep
    int rows[kKeptPoints] = {};
    std::size_t indices[kKeptPoints] = {};
    int top = 0, bottom = 0;
    int lastRow = 0, beforeLastRow = 0;
    std::size_t lastIndex = 0;
    bool tailKnown = true; // false once a block was taken whole after the last point kept

    // A fresh run; rows and indices are written before they are read.
    void start(int c, std::size_t first)
    {
        column = c;
        lowSeconds = 1;
        highSeconds = 0;
        begin = first;
        points = 0;
        top = bottom = lastRow = beforeLastRow = 0;
        lastIndex = 0;
        tailKnown = true;
    }
};

class Walker {
public:
    Walker(SamplePoints samples, std::size_t count, const SeriesSummary &summary, const ViewParams &v, int W, int H,
           QPoint *out, InBandState &state)
        : m_samples(samples),
          m_count(count), m_px{v.xOffset, v.xScale, v.yOffset, v.yScale, double(W), double(H), double(H - 2)},
          m_out(out), m_state(state), m_prevColumn(state.prevColumn), m_prevRow(state.prevRow),
          m_levels(std::min(summary.levels(), kMaxLevels))
    {
        for (int level = 0; level < m_levels; ++level)
            m_blocks[level] = summary.levelBlocks(level);
    }

    std::size_t run(std::size_t i, const std::atomic<bool> &cancel)
    {
        bool lastKept = true;
        constexpr std::size_t firstMask = (std::size_t(1) << SeriesSummary::kFirstShift) - 1;
        for (; i < m_count; ++i) {
            if (cancel.load(std::memory_order_relaxed))
                break;
            // Once the column's first points are known, the rest of the column only widens
            // its range of rows: scanned without a pixel computed per sample.
            if (m_haveRun && m_run.points >= kKeptPoints && i >= m_noScanBefore) {
                if (const std::size_t stop = scanColumn(i); stop != i) {
                    i = stop - 1;
                    continue;
                }
            }
            if (m_haveRun && m_run.points < kKeptPoints) {
                // Before that, samples on the previous point (same column, same row) keep no
                // point: at a block boundary, whole blocks are skipped while their values lie
                // well inside that row's range of values.
                if (!lastKept && (i & firstMask) == 0 && m_prevColumn == m_run.column && i >= m_noScanBefore) {
                    if (const std::size_t stop = skipOnPreviousPoint(i); stop != i) {
                        i = stop - 1;
                        continue;
                    }
                }
                // The column's first points, from samples that its range of times puts in
                // it: a row each, no column worked out.
                if (const std::size_t stop = firstPoints(i, lastKept); stop != i) {
                    i = stop - 1;
                    continue;
                }
            }
            // Whole blocks, tried where they can pay: once the column's first points are
            // known, or in a stretch where the points stopped moving.
            if (m_haveRun && (i & firstMask) == 0 && (m_run.points >= kKeptPoints || !lastKept)) {
                if (const std::size_t taken = takeBlock(i)) {
                    i += taken - 1;
                    continue;
                }
            }
            const SamplePoint s = m_samples[i];
            const double x = m_px.x(s);
            if (!(x >= 0 && x <= m_px.width))
                break;
            const double y = m_px.y(s.value);
            if (!(y >= 0 && y <= m_px.B)) // also NaN
                break;
            const int column = static_cast<int>(x + 0.5);
            const int row = static_cast<int>(y + 0.5);
            if (!m_haveRun || column != m_run.column) {
                const bool follows = m_haveRun && column == m_run.column + 1;
                const std::size_t previousLength = i - m_run.begin;
                finish(i);
                m_run.start(column, i);
                m_haveRun = true;
                secondsOfColumn(s.seconds);
                if (follows)
                    prefetchColumnEnd(i + previousLength);
            }
            lastKept = column != m_prevColumn || row != m_prevRow;
            if (lastKept)
                keep(row, i);
        }
        finish(i);
        m_state.prevColumn = m_prevColumn;
        m_state.prevRow = m_prevRow;
        m_state.added = m_added;
        return i;
    }

private:
    int rowOf(double value) const { return static_cast<int>(m_px.y(value) + 0.5); }
    // Block `index` of `level`, from the table taken once (no vector arithmetic per look).
    const SeriesSummary::Block &block(int level, std::size_t index) const { return m_blocks[level][index]; }

    bool inColumn(std::int64_t t) const
    {
        const double x = (double(t) - m_px.xOffset) / m_px.xScale; // as Pixels::x for a sample at t
        return x >= 0 && x <= m_px.width && static_cast<int>(x + 0.5) == m_run.column;
    }

    // The range of seconds of the run's column, from a time `t` that lies in it: estimated
    // from the scale, then settled with the very arithmetic of the walk.
    void secondsOfColumn(std::int32_t t)
    {
        if (!(m_px.xScale > 0))
            return; // the range stays empty: the walk goes sample by sample
        const double c = m_run.column;
        auto estimate = [&](double edge) {
            const double e = std::floor(edge * m_px.xScale + m_px.xOffset);
            return std::isfinite(e) && std::fabs(e) < 4e9 ? static_cast<std::int64_t>(e) : std::int64_t(t);
        };
        std::int64_t high = std::max<std::int64_t>(t, estimate(c + 0.5));
        while (high > t && !inColumn(high))
            --high;
        while (inColumn(high + 1))
            ++high;
        std::int64_t low = std::min<std::int64_t>(t, estimate(c - 0.5));
        while (low < t && !inColumn(low))
            ++low;
        while (inColumn(low - 1))
            --low;
        m_run.lowSeconds = low;
        m_run.highSeconds = high;
    }

    void keep(int row, std::size_t i)
    {
        ColumnRun &r = m_run;
        if (r.points < kKeptPoints) {
            r.rows[r.points] = row;
            r.indices[r.points] = i;
        }
        if (r.points == 0) {
            r.top = r.bottom = row;
        } else {
            r.top = std::min(r.top, row);
            r.bottom = std::max(r.bottom, row);
        }
        r.beforeLastRow = r.lastRow;
        r.lastRow = row;
        r.lastIndex = i;
        r.tailKnown = true;
        ++r.points;
        m_prevColumn = r.column;
        m_prevRow = row;
    }

    // The samples of aligned block [i, i + size) when one of them lies wholly in the run's
    // column and in the band and either moves no point or can be taken whole; 0 otherwise.
    std::size_t takeBlock(std::size_t i)
    {
        const int alignedLevels = std::countr_zero(i) - SeriesSummary::kFirstShift;
        const int top = std::min(m_levels - 1, i == 0 ? m_levels - 1 : alignedLevels);
        for (int level = top; level >= 0; --level) {
            const int shift = SeriesSummary::kFirstShift + level;
            const std::size_t size = std::size_t(1) << shift;
            if (i + size > m_count)
                continue;
            const SeriesSummary::Block &b = block(level, i >> shift);
            if (b.mixed())
                continue;
            // Times do not go back inside the block: its ends bound every time in it.
            if (b.firstSeconds < m_run.lowSeconds || b.lastSeconds > m_run.highSeconds)
                continue;
            const double yHigh = m_px.y(b.highest);
            const double yLow = m_px.y(b.lowest);
            if (!(std::min(yHigh, yLow) >= 0 && std::max(yHigh, yLow) <= m_px.B))
                continue;
            const int r1 = static_cast<int>(yHigh + 0.5), r2 = static_cast<int>(yLow + 0.5);
            const int blockTop = std::min(r1, r2), blockBottom = std::max(r1, r2);
            if (blockTop == blockBottom && blockTop == m_prevRow && m_prevColumn == m_run.column)
                return size; // every sample on the previous point: nothing kept
            if (m_run.points >= kKeptPoints) {
                m_run.top = std::min(m_run.top, blockTop);
                m_run.bottom = std::max(m_run.bottom, blockBottom);
                m_run.lastRow = rowOf(m_samples[i + size - 1].value);
                m_run.tailKnown = false;
                m_prevRow = m_run.lastRow;
                return size;
            }
        }
        return 0;
    }

    // The samples around where this column likely ends (as long as the one before it): the
    // walk reads them last, one by one, and they are far from anything read so far.
    void prefetchColumnEnd(std::size_t end) const
    {
        if (end < 16 || end + 4 >= m_count)
            return;
        for (std::size_t k = end - 16; k <= end + 4; k += 8) { // a cache line holds eight values
            __builtin_prefetch(m_samples.values + k);
            __builtin_prefetch(m_samples.seconds + k);
        }
    }

    // From sample `i` on, the points of the samples in the run's column (times within its
    // range) and in the band, until the column has its first points. Stops early at a block
    // boundary on the previous point, where whole blocks may be skipped. Returns the first
    // sample not taken.
    std::size_t firstPoints(std::size_t i, bool &lastKept)
    {
        constexpr std::size_t firstMask = (std::size_t(1) << SeriesSummary::kFirstShift) - 1;
        const std::int64_t low = m_run.lowSeconds, high = m_run.highSeconds;
        std::size_t j = i;
        while (j < m_count && m_run.points < kKeptPoints) {
            const SamplePoint s = m_samples[j];
            if (s.seconds < low || s.seconds > high)
                break;
            const double y = m_px.y(s.value);
            if (!(y >= 0 && y <= m_px.B)) // also NaN
                break;
            const int row = static_cast<int>(y + 0.5);
            lastKept = m_prevColumn != m_run.column || row != m_prevRow;
            if (lastKept)
                keep(row, j);
            ++j;
            if (!lastKept && (j & firstMask) == 0)
                break;
        }
        return j;
    }

    // From sample `i` on, the samples still in the run's column (times within its range,
    // values not NaN) with their lowest and highest value, whole blocks where they fit.
    // The pixel arithmetic is monotonic in the value, so the extremes' rows bound every
    // row: when both lie in the band, so do all, and the run takes the range of rows.
    // Returns where the column's samples end, or `i` when some sample leaves the band
    // (the walk then finds which).
    std::size_t scanColumn(std::size_t i)
    {
        double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
        const std::size_t j = stretchInColumn(i, [&](double low, double high) {
            if (std::isnan(low) || std::isnan(high))
                return false;
            lowest = std::min(lowest, low);
            highest = std::max(highest, high);
            return true;
        });
        if (j == i)
            return i;
        const double y1 = m_px.y(highest), y2 = m_px.y(lowest);
        if (!(std::min(y1, y2) >= 0 && std::max(y1, y2) <= m_px.B)) {
            // The walk goes on sample by sample to where the line leaves the band, without
            // scanning the stretch again from every sample.
            m_noScanBefore = j;
            return i;
        }
        const int r1 = static_cast<int>(y1 + 0.5), r2 = static_cast<int>(y2 + 0.5);
        m_run.top = std::min({m_run.top, r1, r2});
        m_run.bottom = std::max({m_run.bottom, r1, r2});
        m_run.tailKnown = false; // worked out from the column's end when it is finished
        return j;
    }

    // From sample `i` on, the samples of the run's column (times within its range) as long
    // as `accept(lowest, highest)` takes their values: whole blocks where they fit, else
    // one sample at a time (lowest == highest). Returns the first sample not taken.
    template <typename Accept> std::size_t stretchInColumn(std::size_t i, Accept &&accept) const
    {
        const std::int64_t low = m_run.lowSeconds, high = m_run.highSeconds;
        if (low > high)
            return i;
        constexpr std::size_t firstMask = (std::size_t(1) << SeriesSummary::kFirstShift) - 1;
        std::size_t j = i;
        while (j < m_count) {
            if ((j & firstMask) == 0) {
                const int aligned = j == 0 ? m_levels - 1 : std::countr_zero(j) - SeriesSummary::kFirstShift;
                bool taken = false;
                for (int level = std::min(m_levels - 1, aligned); level >= 0 && !taken; --level) {
                    const int shift = SeriesSummary::kFirstShift + level;
                    const std::size_t size = std::size_t(1) << shift;
                    if (j + size > m_count)
                        continue;
                    const SeriesSummary::Block &b = block(level, j >> shift);
                    // Times do not go back inside an unmixed block: its ends bound them all.
                    if (b.mixed() || b.firstSeconds < low || b.lastSeconds > high || !accept(b.lowest, b.highest))
                        continue;
                    j += size;
                    taken = true;
                }
                if (taken)
                    continue;
            }
            const SamplePoint s = m_samples[j];
            if (s.seconds < low || s.seconds > high || !accept(s.value, s.value))
                break;
            ++j;
        }
        return j;
    }

    // The values whose pixel row is surely `row`, within the band: the row's range of y
    // mapped back to values, narrowed by far more than the rounding of y() can move a value
    // across a row's edge. Empty (low > high) when the scale gives no such range.
    void valuesOfRow(int row)
    {
        m_rowValues = {row, 1.0, 0.0};
        const double top = std::max(row - 0.5, 0.0), bottom = std::min(row + 0.5, m_px.B);
        if (!(top < bottom) || !(m_px.yScale != 0) || !std::isfinite(m_px.yScale))
            return;
        // y = height - (v - yOffset) / yScale, so v = yOffset + (height - y) * yScale.
        const double a = m_px.yOffset + (m_px.height - top) * m_px.yScale;
        const double b = m_px.yOffset + (m_px.height - bottom) * m_px.yScale;
        const double margin = 1e-6 * std::fabs(m_px.yScale) + 1e-9 * std::max(std::fabs(a), std::fabs(b));
        m_rowValues.low = std::min(a, b) + margin;
        m_rowValues.high = std::max(a, b) - margin;
    }

    // From sample `i` on, the samples that surely lie on the previous point (times within
    // the run's column, values within its row's safe range), whole blocks where they fit.
    // They keep no point. Returns the first sample it does not vouch for (the walk then
    // works that one out exactly).
    std::size_t skipOnPreviousPoint(std::size_t i)
    {
        if (m_samples[i].seconds < m_run.lowSeconds || m_samples[i].seconds > m_run.highSeconds)
            return i; // the column ends here
        if (m_rowValues.row != m_prevRow || m_rowValues.low > m_rowValues.high)
            valuesOfRow(m_prevRow);
        const double vLow = m_rowValues.low, vHigh = m_rowValues.high;
        if (!(vLow <= vHigh))
            return i;
        // A NaN fails both comparisons.
        return stretchInColumn(i, [&](double low, double high) { return low >= vLow && high <= vHigh; });
    }

    // The first sample of the trailing stretch of [begin, end) whose rows all equal `row`.
    std::size_t trailingStart(std::size_t begin, std::size_t end, int row) const
    {
        std::size_t j = end;
        while (j > begin) {
            bool skipped = false;
            const int aligned = std::countr_zero(j) - SeriesSummary::kFirstShift;
            for (int level = std::min(m_levels - 1, aligned); level >= 0 && !skipped; --level) {
                const int shift = SeriesSummary::kFirstShift + level;
                const std::size_t size = std::size_t(1) << shift;
                if ((j & (size - 1)) != 0 || j < begin + size)
                    continue;
                const SeriesSummary::Block &b = block(level, (j - size) >> shift);
                if (b.mixed() || rowOf(b.highest) != row || rowOf(b.lowest) != row)
                    continue;
                j -= size;
                skipped = true;
            }
            if (skipped)
                continue;
            if (rowOf(m_samples[j - 1].value) != row)
                break;
            --j;
        }
        return j;
    }

    // Writes the run's points: all of them when six or fewer, else the points its collapse
    // keeps (first two, highest and lowest row, last two), with the range in between.
    void finish(std::size_t end)
    {
        if (!m_haveRun)
            return;
        m_haveRun = false;
        ColumnRun &r = m_run;
        if (r.points == 0)
            return;
        const int c = r.column;
        if (r.points < kKeptPoints) {
            for (int k = 0; k < r.points; ++k)
                m_out[m_added++] = QPoint(c, r.rows[k]);
            m_state.lastMoved = r.indices[r.points - 1];
        } else {
            if (!r.tailKnown) {
                // The last point kept is the first sample of the trailing stretch on the last
                // row; the one before it lies on the row of the sample before that stretch.
                r.lastRow = rowOf(m_samples[end - 1].value);
                m_prevRow = r.lastRow;
                const std::size_t s = trailingStart(r.begin, end, r.lastRow);
                r.lastIndex = s;
                r.beforeLastRow = rowOf(m_samples[s - 1].value);
            }
            const QPoint kept[kKeptPoints] = {{c, r.rows[0]}, {c, r.rows[1]},       {c, r.top},    {c, r.bottom},
                                              {c, r.top},     {c, r.beforeLastRow}, {c, r.lastRow}};
            for (const QPoint &p : kept)
                m_out[m_added++] = p;
            m_state.lastMoved = r.lastIndex;
        }
        m_state.moved = true;
    }

    SamplePoints m_samples;
    std::size_t m_count;
    Pixels m_px;
    QPoint *m_out;
    InBandState &m_state;
    int m_prevColumn, m_prevRow;
    // Levels past these would describe blocks longer than any series in memory.
    static constexpr int kMaxLevels = 48;
    int m_levels;
    const SeriesSummary::Block *m_blocks[kMaxLevels] = {};
    ColumnRun m_run;
    bool m_haveRun = false;
    std::size_t m_added = 0;
    std::size_t m_noScanBefore = 0; // the end of a stretch found to leave the band
    struct RowValues {
        int row;
        double low, high;
    } m_rowValues{0, 1.0, 0.0}; // the values surely on a row (empty while low > high)
};

} // namespace

std::size_t SummaryInBandRun(SamplePoints samples, std::size_t i, std::size_t count, const SeriesSummary &summary,
                             const ViewParams &v, int W, int H, const std::atomic<bool> &cancel, QPoint *out,
                             InBandState &state)
{
    Walker walker(samples, count, summary, v, W, H, out, state);
    return walker.run(i, cancel);
}

} // namespace runscope
