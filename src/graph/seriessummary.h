#pragma once
// A summary of a series for views that put many samples into one pixel column: for every
// aligned block of 2^k samples (k from kFirstShift up to the whole series) the samples with
// its smallest and its largest value. A block holding a NaN, or times that go back, is
// marked mixed and is walked sample by sample. Built once per series (it never changes
// after loading); about 2 bytes per sample.

#include <logdata/rundata.h>

#include <cstdint>
#include <vector>

namespace runscope {

class SeriesSummary {
public:
    static constexpr int kFirstShift = 3; // the smallest blocks hold 8 samples
    static constexpr std::uint32_t kMixed = 0xFFFFFFFFu;

    struct Block {
        std::uint32_t lowest = kMixed;  // index of a sample with the smallest value
        std::uint32_t highest = kMixed; // index of a sample with the largest value
        bool mixed() const { return lowest == kMixed; }
    };

    SeriesSummary() = default;
    explicit SeriesSummary(const SampleList &series);

    // Level 0 holds blocks of 2^kFirstShift samples, each next level blocks twice as long.
    int levels() const { return static_cast<int>(m_levels.size()); }
    // Block `index` of `level`: samples index << shift .. ((index + 1) << shift) - 1 with
    // shift = kFirstShift + level. Only whole blocks exist.
    std::size_t blocks(int level) const { return m_levels[static_cast<std::size_t>(level)].size(); }
    const Block &block(int level, std::size_t index) const { return m_levels[static_cast<std::size_t>(level)][index]; }
    std::size_t bytes() const;

private:
    std::vector<std::vector<Block>> m_levels;
};

} // namespace runscope
