/*
 * Builds the plan from the logs the folder holds, each looked up by name ignoring case. The new
 * per-channel logs add one series step each. An older "pressure_a.txt" set without them refuses
 * the load. Any of four legacy pump logs adds the pump, third-slot, command and autosampler steps
 * and the sampling check, so both sets can be planned into one load.
 */
#include "loadplan.h"

namespace runscope {

namespace {

// The new file set: one two-column log per channel, read in this order.
struct SeriesFile {
    const char *name;
    Channel channel;
};
constexpr SeriesFile kNewFileSet[] = {
    {"pressureALog.txt", chPumpAPressure},       {"pressureBLog.txt", chPumpBPressure},
    {"pressureSampleLog.txt", chPumpSPressure},  {"flowADesiredLog.txt", chPumpADesiredFlow},
    {"flowBDesiredLog.txt", chPumpBDesiredFlow}, {"flowSampleLog.txt", chPumpSDesiredFlow},
    {"flowAForwardLog.txt", chPumpAForwardFlow}, {"flowBForwardLog.txt", chPumpBForwardFlow},
    {"flowARealLog.txt", chFlowSensorA},         {"flowBRealLog.txt", chFlowSensorB},
};

} // namespace

LoadPlan PlanRunLoad(const RunFiles &files, const QString &folder)
{
    auto has = [&](const char *name) { return !files.findIgnoringCase(folder, QLatin1String(name)).isEmpty(); };
    // The file as the folder spells it; the name as asked when there is none.
    auto file = [&](const char *name) {
        const QString found = files.findIgnoringCase(folder, QLatin1String(name));
        // A missing log still gets a step under the name as asked, e.g. "run/Pump B.txt" when only
        // "Pump A.txt" exists; opening it later gives nothing.
        return found.isEmpty() ? folder + QLatin1Char('/') + QLatin1String(name) : found;
    };

    LoadPlan plan;
    if (has("pressureALog.txt")) {
        for (const SeriesFile &f : kNewFileSet)
            plan.steps.push_back(SeriesStep{file(f.name), f.channel});
    } else if (has("pressure_a.txt")) {
        plan.refused = true;
        return plan;
    }
    if (has("Pump A.txt") || has("Pump B.txt") || has("Pump S.txt") || has("Pump A2.txt")) {
        plan.steps.push_back(PumpStep{file("Pump A.txt"), PumpForm::FourValue, kPumpAChannels});
        plan.steps.push_back(PumpStep{file("Pump B.txt"), PumpForm::FourValue, kPumpBChannels});
        // "Pump S.txt" wins over "Pump A2.txt"; with neither, the lens temperature log takes that
        // place in the order.
        if (has("Pump S.txt"))
            plan.steps.push_back(PumpStep{file("Pump S.txt"), PumpForm::SamplePump, kSamplePumpChannels});
        else if (has("Pump A2.txt"))
            plan.steps.push_back(PumpStep{file("Pump A2.txt"), PumpForm::TwoValue, kA2PumpChannels});
        else
            plan.steps.push_back(TemperatureStep{folder, kTemperatureChannels});
        plan.steps.push_back(CommandStep{file("commandLog.txt"), chActivities});
        plan.steps.push_back(AutosamplerStep{file("Autosampler.txt"), chAutosampler});
        plan.samplingCheck = file("Pump A.txt");
    }
    return plan;
}

} // namespace runscope
