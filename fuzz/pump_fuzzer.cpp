// Fuzzes the legacy pump log parser and the sampling check, which the loader runs over the
// same "Pump A.txt". The input's first byte chooses the form, the rest is the file.
#include "fuzzcheck.h"

using namespace runscope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    constexpr PumpForm kForms[4] = {PumpForm::FourValue, PumpForm::TwoValue, PumpForm::SamplePump, PumpForm::FourValue};
    const PumpForm form = kForms[data[0] & 3];
    const std::string_view text = fuzz::textOf(data + 1, size - 1);

    const PumpLog log = ParsePumpLog(text, form);
    fuzz::checkOutcome(log, text);
    // A line's samples go in together: every column has the same length.
    fuzz::require(log.columns.size() >= 2 && log.columns.size() <= 4);
    for (const SampleList &column : log.columns)
        fuzz::require(column.size() == log.columns[0].size());

    const SampleGaps gaps = CheckSampleGaps(text);
    fuzz::require(gaps.statistics.has_value() || gaps.missingPercent == 0);
    return 0;
}
