#pragma once
// Column splitting shared by the readers (internal to the data layer).

#include "rundata.h"
#include "timestamp.h"

#include <cstdint>
#include <string_view>

namespace runscope::reader {

// The sample time of a line of the once-a-second logs (pumps, lens temperatures,
// autosampler): the stamp with the roll-over rule, one second more from 500 ms on, on the
// file's time base, and at most one line per second.
class WholeSecondClock {
public:
    enum class StampAt { LineStart, AfterDate };
    WholeSecondClock(std::int32_t &timeBase, StampAt at) : m_timeBase(timeBase), m_at(at) {}

    // Fills the sample's seconds and millis. The first line sets the time base; a later line
    // whose second equals the last sample of `firstChannel` gives false and is skipped whole.
    // A stamp piece that is no number raises ConversionError.
    bool take(std::string_view line, const SampleList &firstChannel, SampleData &sample)
    {
        const StampTime stamp = readStamp(line, m_at == StampAt::LineStart ? 1 : m_start.startOf(line));
        std::int64_t absolute = m_rollOver.absolute(stamp);
        if (stamp.millis >= 500)
            absolute += 1;
        if (m_first) {
            m_timeBase = toSeconds(absolute);
            m_first = false;
        } else if (!firstChannel.empty() && toSeconds(absolute - m_timeBase) == firstChannel.back().seconds) {
            return false;
        }
        sample.seconds = toSeconds(absolute - m_timeBase);
        sample.millis = static_cast<std::uint16_t>(stamp.millis);
        return true;
    }

private:
    std::int32_t &m_timeBase;
    StampAt m_at;
    RollOver m_rollOver;
    DateTimeStampStart m_start;
    bool m_first = true;
};

// The text after the first tab; the whole text when it holds none. At most 100 characters.
inline std::string_view afterFirstTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    std::string_view rest = tab == std::string_view::npos ? text : text.substr(tab + 1);
    return rest.substr(0, 100);
}

// The text before the first tab; empty when the text holds none.
inline std::string_view upToFirstTab(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view{} : text.substr(0, tab);
}

inline bool hasTab(std::string_view text)
{
    return text.find('\t') != std::string_view::npos;
}

// Blanks and control characters removed at both ends.
inline std::string_view trimControl(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

} // namespace runscope::reader
