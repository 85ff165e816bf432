// Fuzzes the command log parser. The input's first byte chooses expert mode (bit 0) and
// whether a time base is already known (bit 1); the rest is the file. The flow-sensor data
// for the job volumes are a fixed minute of samples.
#include "fuzzcheck.h"

using namespace runscope;

namespace {
SampleList minuteOfFlow(double value)
{
    SampleList list;
    for (int s = 0; s < 60; ++s)
        list.push_back({value + s * 0.01, s, 0});
    return list;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const SampleList flowA = minuteOfFlow(100.0), flowB = minuteOfFlow(0.5);
    CommandLogInput input;
    input.expert = data[0] & 1;
    input.timeBase = (data[0] & 2) ? 8 * 3600 : 0;
    input.flowSensorA = &flowA;
    input.flowSensorB = &flowB;
    const std::string_view text = fuzz::textOf(data + 1, size - 1);

    const CommandLog log = ParseCommandLog(text, input);
    fuzz::checkOutcome(log, text);
    fuzz::require(log.hasJobs || log.activities.empty());
    for (const TaskData &task : log.activities)
        fuzz::require(task.lane >= 0 && (task.color == kActivityColorA || task.color == kActivityColorB));
    return 0;
}
