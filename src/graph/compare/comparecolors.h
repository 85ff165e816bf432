#pragma once
// Colours of a compare window's members: equal channels of different runs get different
// colours. Member 0 keeps its colours; a later member whose channel has the colour an
// earlier member has for that channel takes the colour of a channel further along member
// 0's table, and each member that needed a change moves the starting point one step on.
// A new colour is never black (the axis figures, and every channel no tree node coloured),
// white, the activity colour, or one an earlier member has for the same channel. Widget-free.

#include <logdata/channels.h>

#include <array>
#include <cstdint>
#include <vector>

namespace runscope {

using ChannelColors = std::array<std::uint32_t, 16>;

struct CompareColorChange {
    int member;
    int channel;
    std::uint32_t color;
};

struct CompareColorResult {
    std::vector<CompareColorChange> changes; // in member order, then channel order
    // Some member needed a new colour: every member is redrawn at once.
    bool redrawAll = false;
};

// `members[i]` holds member i's colours of channels 0..15.
// The table of 32 colours is member 0's colours twice; its two activity entries are never
// used. Where the running index passes the end of the table it wraps to the start, and
// an index that lands on an activity entry takes the next one. An entry that may not be
// used gives way to the next one along; when the table has none left, a colour of a
// fixed sequence of hues is taken.
CompareColorResult AssignCompareColors(const std::vector<ChannelColors> &members);

} // namespace runscope
