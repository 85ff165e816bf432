/*
 * Catalogue of channels in run-tree order, each with its tree caption and the start-up mode that
 * shows it; channelCaption finds a channel's caption by scanning this catalogue.
 */
#include "channels.h"

namespace runscope {

// Every channel 0..15 appears exactly once, but the entries are in tree order, not channel order,
// so an index into this array is not a channel number.
const std::array<ChannelInfo, kChannelCount> kChannelCatalogue = {{
    {chActivities, "Activities", ChannelShownIn::Always},
    {chPumpAPressure, "Pump A pressure", ChannelShownIn::Always},
    {chPumpADesiredFlow, "Pump A desired flow", ChannelShownIn::Always},
    {chPumpAForwardFlow, "Pump A forward flow", ChannelShownIn::ExpertMode},
    {chFlowSensorA, "Flow sensor A", ChannelShownIn::Always},
    {chPumpBPressure, "Pump B pressure", ChannelShownIn::Always},
    {chPumpBDesiredFlow, "Pump B desired flow", ChannelShownIn::Always},
    {chPumpBForwardFlow, "Pump B forward flow", ChannelShownIn::ExpertMode},
    {chFlowSensorB, "Flow sensor B", ChannelShownIn::Always},
    {chPumpSPressure, "Pump S pressure", ChannelShownIn::Always},
    {chPumpSDesiredFlow, "Pump S desired flow", ChannelShownIn::Always},
    {chPumpSForwardFlow, "Pump S forward flow", ChannelShownIn::ExpertMode},
    {chTemperature1, "Temperature 1", ChannelShownIn::DtfMode},
    {chTemperature2, "Temperature 2", ChannelShownIn::DtfMode},
    {chTemperature3, "Temperature 3", ChannelShownIn::DtfMode},
    {chAutosampler, "Autosampler load/temp.", ChannelShownIn::Always},
}};

// Linear scan over the 16 entries; chNone, negatives and anything not listed give "".
const char *channelCaption(int channel)
{
    for (const ChannelInfo &info : kChannelCatalogue)
        if (info.channel == channel)
            return info.caption;
    return "";
}

} // namespace runscope
