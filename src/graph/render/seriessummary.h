#pragma once
// A summary of a series for views that put many samples into one pixel column: for every
// aligned block of 2^k samples (k from kFirstShift up to the whole series) its smallest and
// largest value and the times of its first and last sample, so that a walk over it reads
// no sample of a block it passes over whole. A block holding a NaN, or times that go back, is marked
// mixed and is walked sample by sample. Built once per series (it never changes after
// loading); about 3 bytes per sample.

#include <logdata/rundata.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace runscope {

class SeriesSummary {
public:
    static constexpr int kFirstShift = 4; // the smallest blocks hold 16 samples

    struct Block {
        double lowest = std::numeric_limits<double>::quiet_NaN(); // smallest value; NaN: mixed
        double highest = 0;                                       // largest value
        std::int32_t firstSeconds = 0;                            // time of the block's first sample
        std::int32_t lastSeconds = 0;                             // time of the block's last sample
        bool mixed() const { return std::isnan(lowest); }
    };

    static_assert(sizeof(Block) == 24, "two times fit beside the two values");

    SeriesSummary() = default;
    explicit SeriesSummary(const SampleList &series);

    // Level 0 holds blocks of 2^kFirstShift samples, each next level blocks twice as long.
    int levels() const { return static_cast<int>(m_levels.size()); }
    // Block `index` of `level`: samples index << shift .. ((index + 1) << shift) - 1 with
    // shift = kFirstShift + level. Only whole blocks exist.
    std::size_t blocks(int level) const { return m_levels[static_cast<std::size_t>(level)].size(); }
    const Block &block(int level, std::size_t index) const { return m_levels[static_cast<std::size_t>(level)][index]; }
    const Block *levelBlocks(int level) const { return m_levels[static_cast<std::size_t>(level)].data(); }
    std::size_t bytes() const;

private:
    std::vector<std::vector<Block>> m_levels;
};

} // namespace runscope
