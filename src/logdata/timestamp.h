#pragma once
// The time-stamp rules every reader shares: pieces at fixed character positions,
// the hour roll-over and the absolute time of a line.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runscope {

struct StampTime {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int millis = 0;
};

// Reads hours at 1-based character p (p..p+1), minutes at p+3, seconds at p+6 and, when
// asked, milliseconds at p+9 (three characters). Separators are not examined. A piece that
// is not an integer raises ConversionError with the piece's text.
StampTime readStamp(std::string_view line, std::size_t p, bool withMillis = true);

// Per-file roll-over state: an hour of 0 after 23, 11 or 99 adds 24, 12 or 100 hours.
class RollOver {
public:
    void reset()
    {
        m_previousHour = 0;
        m_offsetHours = 0;
    }
    // Applies the rule for this line and returns ((hours + offset) * 60 + minutes) * 60 + seconds.
    std::int64_t absolute(const StampTime &t);
    std::int64_t offsetHours() const { return m_offsetHours; }

private:
    int m_previousHour = 0;
    std::int64_t m_offsetHours = 0;
};

// Where the stamp starts on a line of the date-and-time form: after the first blank when
// that blank comes before the first tab (at character 1 for a line with a tab but no
// blank); otherwise where it started on the previous line (character 1 on the first).
class DateTimeStampStart {
public:
    std::size_t startOf(std::string_view line);
    // The same with the position of the line's first tab already known (npos: none).
    std::size_t startOf(std::string_view line, std::size_t firstTab);
    void reset() { m_previous = 1; }

private:
    std::size_t m_previous = 1;
};

// The file's time axis wraps like the 32-bit seconds it is stored in.
inline std::int32_t toSeconds(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace runscope
