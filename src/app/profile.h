#pragma once
// Start-up modes and the colour profile: which channels a newly listed run shows, in which colours.

#include <QStringList>

#include <array>
#include <cstdint>

namespace runscope {

struct StartupModes {
    bool expertMode = false;
    bool dtfMode = false;
    bool debugMode = false;
    bool internalMode = false;

    // Reads the switches among the arguments after the program name ("/expertMode",
    // "/dtfMode", "/InternalMode", "/DebugMode", compared as a whole ignoring case).
    static StartupModes FromArguments(const QStringList &arguments);
    // "in Internal Mode, in Expert Mode and in DTF Mode" and its shorter forms; "" in plain mode.
    QString ModeText() const;
};

struct ColorProfile {
    std::array<std::uint32_t, 16> color{}; // 0x00BBGGRR, index = channel
    std::array<bool, 16> shown{};
    // The built-in profile used for every value the settings do not hold.
    static ColorProfile Defaults();
};

} // namespace runscope
