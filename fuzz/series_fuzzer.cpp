// Fuzzes the new file set's two-column log parser; the input is the file.
#include "fuzzcheck.h"

using namespace runscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const SeriesLog log = ParseSeriesLog(text);
    fuzz::checkOutcome(log, text);
    fuzz::require(log.samples.empty() || log.timeBase.has_value());
    return 0;
}
