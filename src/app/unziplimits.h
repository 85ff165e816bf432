#pragma once
// Bounds on what opening an archive may write to the disk.

#include <cstdint>

namespace runscope {

struct UnzipLimits {
    // Above this total of log files to write, the user is asked first.
    std::uint64_t askAboveBytes = std::uint64_t{4} << 30;
    // Unzipping stops before a member would leave less than this free on the disk.
    std::uint64_t keepFreeBytes = std::uint64_t{256} << 20;
};

} // namespace runscope
