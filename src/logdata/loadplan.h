#pragma once
// The load plan: the logs of a run folder in the order the loader reads them, each with its
// parser and the channels its columns fill. Made once per load from the files present; the
// parsing ahead of their turn and the in-order steps both read it.

#include "channels.h"
#include "logparsers.h"
#include "runfiles.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace runscope {

// The channels a legacy pump log's value columns fill, by file column; chNone: the column
// fills no slot.
struct PumpChannels {
    Channel desiredFlow; // column 2
    Channel pressure;    // column 3
    Channel column4;     // the flow sensor of pumps A and B, the forward flow of the sample pump
    Channel column5;     // the forward flow of pumps A and B
};
inline constexpr PumpChannels kPumpAChannels{chPumpADesiredFlow, chPumpAPressure, chFlowSensorA, chPumpAForwardFlow};
inline constexpr PumpChannels kPumpBChannels{chPumpBDesiredFlow, chPumpBPressure, chFlowSensorB, chPumpBForwardFlow};
inline constexpr PumpChannels kSamplePumpChannels{chPumpSDesiredFlow, chPumpSPressure, chPumpSForwardFlow, chNone};
inline constexpr PumpChannels kA2PumpChannels{chPumpSDesiredFlow, chPumpSPressure, chNone, chNone};

struct TemperatureChannels {
    Channel lens1, lens2, lens3; // the file's three temperature columns
};
inline constexpr TemperatureChannels kTemperatureChannels{chTemperature1, chTemperature2, chTemperature3};

// One log and how it is read: by the parser its step names, into the channels it names.
struct SeriesStep { // ParseSeriesLog
    QString path;
    Channel channel;
};
struct PumpStep { // ParsePumpLog in `form`
    QString path;
    PumpForm form;
    PumpChannels channels;
};
struct CommandStep { // ParseCommandLog, after the flow sensors it reads
    QString path;
    Channel channel;
};
struct TemperatureStep { // ParseTemperatureLog of the first "corvane-halden-lens*.txt" in `folder`
    QString folder;
    TemperatureChannels channels;
};
struct AutosamplerStep { // ParseAutosamplerLog
    QString path;
    Channel channel;
};
using LoadStep = std::variant<SeriesStep, PumpStep, CommandStep, TemperatureStep, AutosamplerStep>;

struct LoadPlan {
    // The older file set ("pressure_a.txt" without the new logs): refused, nothing is read.
    bool refused = false;
    // In reading order; a step runs only while the user has not cancelled the load.
    std::vector<LoadStep> steps;
    // The legacy pump log whose sampling is checked after the steps (cancelled or not).
    std::optional<QString> samplingCheck;
};

// The plan for the run in `folder` as `files` show it.
LoadPlan PlanRunLoad(const RunFiles &files, const QString &folder);

} // namespace runscope
