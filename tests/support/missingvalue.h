#pragma once
// The value a log's missing or unreadable field is held as.

#include <limits>

namespace runscope::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace runscope::test
