#pragma once
// Time texts of the time axis, the status bar, the rubber band and the labels.

#include <QString>

#include <cstdint>

namespace runscope {

// Whole seconds as H:MM:SS, the hours only when above 0: 1:05:09, 05:09, 00:07.
QString FormatSeconds(std::int64_t seconds);

} // namespace runscope
