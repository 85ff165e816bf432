// Fuzzes the lens temperature log parser; the input is the file.
#include "fuzzcheck.h"

using namespace runscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const TemperatureLog log = ParseTemperatureLog(text);
    fuzz::checkOutcome(log, text);
    fuzz::require(log.columns[1].size() == log.columns[0].size() && log.columns[2].size() == log.columns[0].size());
    return 0;
}
