#pragma once
// What every parser's result must hold, whatever the bytes: checked by the fuzz targets.

#include "logdata/logparsers.h"
#include "logdata/textlines.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace runscope::fuzz {

inline std::string_view textOf(const std::uint8_t *data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char *>(data), size);
}

// A crash the fuzzer reports, for a broken promise of the parsers' contract.
inline void require(bool promise)
{
    if (!promise)
        std::abort();
}

// An error names a line of the file; a clean read names none.
inline void checkOutcome(const ParseOutcome &outcome, std::string_view text)
{
    if (outcome.error)
        require(outcome.error->line >= 1 && outcome.error->line <= countLines(text));
}

} // namespace runscope::fuzz
