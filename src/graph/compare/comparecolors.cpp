#include "comparecolors.h"

#include <QColor>

#include <algorithm>

namespace runscope {

namespace {
constexpr int kTableSize = 32;
constexpr std::uint32_t kBlack = 0x000000;

bool isActivityEntry(int index)
{
    return index % 16 == chActivities;
}

// The table entry for a running index: wrapped into the table, activity entries skipped.
int tableIndex(int index)
{
    index %= kTableSize;
    if (isActivityEntry(index))
        index = (index + 1) % kTableSize;
    return index;
}

// Black is the colour of the axis figures and of every channel no tree node has coloured;
// white is the layers' transparent colour (and near-white stands in for it).
bool drawable(std::uint32_t color)
{
    return color != kBlack && color != 0xFFFFFF && color != 0xFEFEFE;
}

std::uint32_t fromQColor(const QColor &c)
{
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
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
    const std::uint32_t activity = members[0][chActivities];

    // Each channel's colours taken so far by earlier members (after their changes).
    std::array<std::vector<std::uint32_t>, 16> taken;
    for (int c = 0; c < 16; ++c)
        taken[std::size_t(c)].push_back(members[0][std::size_t(c)]);
    const auto isTaken = [&](int c, std::uint32_t color) {
        const auto &t = taken[std::size_t(c)];
        return std::find(t.begin(), t.end(), color) != t.end();
    };
    const auto usable = [&](int c, std::uint32_t color) {
        return drawable(color) && color != activity && !isTaken(c, color);
    };

    int k = 1;
    int generated = 0;
    for (int m = 1; m < int(members.size()); ++m) {
        bool changed = false;
        for (int c = 0; c < 16; ++c) {
            if (c == chActivities)
                continue;
            const std::uint32_t own = members[std::size_t(m)][std::size_t(c)];
            if (!isTaken(c, own)) {
                taken[std::size_t(c)].push_back(own);
                continue;
            }
            if (k + c == chActivities)
                ++k; // the activity colour is never used
            // The table's colour at the running index; where that one is black, white or
            // already another member's colour of this channel, the next one along the table,
            // and a colour of our own once the table has none left.
            std::uint32_t color = table[std::size_t(tableIndex(k + c))];
            for (int step = 1; step < kTableSize && !usable(c, color); ++step)
                color = table[std::size_t(tableIndex(k + c + step))];
            while (!usable(c, color)) {
                color = fromQColor(QColor::fromHsv((generated * 137) % 360, 255, 200 - (generated / 8 % 3) * 50));
                ++generated;
            }
            taken[std::size_t(c)].push_back(color);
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
