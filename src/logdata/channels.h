#pragma once
// The channel catalogue: a channel number is at once the series slot, the tree-node key,
// the drawing-layer index and the colour-profile index.

#include <array>

namespace runscope {

enum Channel : int {
    chPumpAPressure = 0,
    chPumpBPressure = 1,
    chPumpSPressure = 2,
    chPumpADesiredFlow = 3,
    chPumpBDesiredFlow = 4,
    chPumpSDesiredFlow = 5,
    chPumpAForwardFlow = 6,
    chPumpBForwardFlow = 7,
    chFlowSensorA = 8,
    chFlowSensorB = 9,
    chTemperature1 = 10,
    chTemperature2 = 11,
    chTemperature3 = 12,
    chActivities = 13,
    chAutosampler = 14,
    chPumpSForwardFlow = 15,
    chNone = 16, // placeholder for a file column that feeds no slot
};

inline constexpr int kChannelCount = 16;

// Which start-up mode makes the channel's tree node visible.
enum class ChannelShownIn { Always, ExpertMode, DtfMode };

struct ChannelInfo {
    int channel;
    const char *caption; // the tree caption before loading may rename it
    ChannelShownIn shownIn;
};

// The channels in the order the run tree lists them.
extern const std::array<ChannelInfo, kChannelCount> kChannelCatalogue;

// The tree caption of a channel 0..15; "" for anything else.
const char *channelCaption(int channel);

inline constexpr bool isSampleChannel(int channel)
{
    return channel >= 0 && channel < kChannelCount && channel != chActivities;
}

} // namespace runscope
