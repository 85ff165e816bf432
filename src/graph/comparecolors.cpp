#include "comparecolors.h"

namespace runscope {

namespace {
constexpr int kTableSize = 32;

bool isActivityEntry(int index) { return index % 16 == chActivities; }

// The table entry for a running index: wrapped into the table, activity entries skipped.
int tableIndex(int index)
{
    index %= kTableSize;
    if (isActivityEntry(index))
        index = (index + 1) % kTableSize;
    return index;
}
} // namespace

CompareColorResult AssignCompareColors(const std::vector<ChannelColors> &members)
{
    CompareColorResult result;
    if (members.size() < 2)
        return result;
    std::array<std::uint32_t, kTableSize> table{};
    for (int i = 0; i < kTableSize; ++i)
        table[std::size_t(i)] = members[0][std::size_t(i % 16)];

    int k = 1;
    for (int m = 1; m < int(members.size()); ++m) {
        bool changed = false;
        for (int c = 0; c < 16; ++c) {
            if (c == chActivities)
                continue;
            if (members[std::size_t(m)][std::size_t(c)] != table[std::size_t(c)])
                continue;
            if (k + c == chActivities)
                ++k; // the activity colour is never used
            const std::uint32_t color = table[std::size_t(tableIndex(k + c))];
            result.changes.push_back({m, c, color});
            changed = true;
        }
        if (changed) {
            ++k;
            if (k >= kTableSize)
                k = 0;
        }
    }
    // Also when k wrapped back to 0 or 1: some member still has new colours.
    result.redrawAll = !result.changes.empty();
    return result;
}

} // namespace runscope
