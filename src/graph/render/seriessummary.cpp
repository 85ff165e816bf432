/*
 * Builds the levels bottom up. Level 0 reads each aligned 16-sample block, and each higher level
 * merges pairs from the level below, checking only the times across their seam. Any NaN or
 * backward time leaves a block default-built, which mixed() reports. bytes() sums the storage of
 * every level.
 */
#include "seriessummary.h"

#include <algorithm>
#include <cmath>

namespace runscope {

SeriesSummary::SeriesSummary(const SampleList &series)
{
    const std::size_t n = series.size();
    const SamplePoints samples = series.points();
    constexpr std::size_t first = std::size_t(1) << kFirstShift;
    if (n < first)
        return;
    // Only whole blocks are kept: with 40 samples, level 0 holds 2 blocks, and samples 32 to 39
    // belong to none.
    std::vector<Block> level(n / first);
    for (std::size_t b = 0; b < level.size(); ++b) {
        const std::size_t begin = b * first;
        Block block;
        block.lowest = block.highest = samples[begin].value;
        bool mixed = std::isnan(samples[begin].value);
        // The scan stops at the first NaN or backward step, since the block is then discarded
        // anyway.
        for (std::size_t i = begin + 1; i < begin + first && !mixed; ++i) {
            const SamplePoint s = samples[i];
            mixed = std::isnan(s.value) || s.seconds < samples[i - 1].seconds;
            block.lowest = std::min(block.lowest, s.value);
            block.highest = std::max(block.highest, s.value);
        }
        block.firstSeconds = samples[begin].seconds;
        block.lastSeconds = samples[begin + first - 1].seconds;
        level[b] = mixed ? Block{} : block;
    }
    m_levels.push_back(std::move(level));
    for (std::size_t size = first * 2; size <= n; size *= 2) {
        const std::vector<Block> &below = m_levels.back();
        std::vector<Block> next(below.size() / 2);
        for (std::size_t b = 0; b < next.size(); ++b) {
            const Block &l = below[2 * b];
            const Block &r = below[2 * b + 1];
            // This is the first sample of the right half: at size 64, b = 0 gives 32, so samples
            // 31 and 32 are compared, the one pair that neither half checked.
            const std::size_t middle = (2 * b + 1) * (size / 2);
            if (l.mixed() || r.mixed() || samples[middle].seconds < samples[middle - 1].seconds)
                continue; // stays mixed
            next[b].lowest = std::min(l.lowest, r.lowest);
            next[b].highest = std::max(l.highest, r.highest);
            next[b].firstSeconds = l.firstSeconds;
            next[b].lastSeconds = r.lastSeconds;
        }
        m_levels.push_back(std::move(next));
    }
}

std::size_t SeriesSummary::bytes() const
{
    std::size_t n = 0;
    for (const auto &level : m_levels)
        n += level.capacity() * sizeof(Block);
    return n;
}

} // namespace runscope
