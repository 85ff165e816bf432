// Fuzzes the autosampler log parser; the input is the file.
#include "fuzzcheck.h"

using namespace runscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const AutosamplerLog log = ParseAutosamplerLog(text);
    fuzz::checkOutcome(log, text);
    fuzz::require(log.captions.size() <= 3);
    return 0;
}
