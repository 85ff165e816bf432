#pragma once
// Pieces shared by the log parsers (internal to the data layer): the once-a-second clock,
// the protected line loop and column splitting.

#include "logparsers.h"
#include "numbers.h"
#include "rundata.h"
#include "textlines.h"
#include "timestamp.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

namespace runscope::reader {

// The sample time of a line of the once-a-second logs (pumps, lens temperatures,
// autosampler): the stamp with the roll-over rule, one second more from 500 ms on, on the
// file's time base, and at most one line per second.
class WholeSecondClock {
public:
    enum class StampAt { LineStart, AfterDate };
    explicit WholeSecondClock(StampAt at) : m_at(at) {}

    // Fills the sample's seconds and millis. The first line sets the time base; a later line
    // whose second equals the last sample of `firstChannel` gives false and is skipped whole.
    // A stamp piece that is no number raises ConversionError.
    bool take(std::string_view line, const SampleList &firstChannel, SampleData &sample)
    {
        return takeAt(line, m_at == StampAt::LineStart ? 1 : m_start.startOf(line), firstChannel, sample);
    }
    // The same with the position of the line's first tab already known (npos: none).
    bool take(std::string_view line, std::size_t firstTab, const SampleList &firstChannel, SampleData &sample)
    {
        return takeAt(line, m_at == StampAt::LineStart ? 1 : m_start.startOf(line, firstTab), firstChannel, sample);
    }

    // Set by the first line taken.
    std::optional<std::int32_t> timeBase() const { return m_timeBase; }
    // The date in front of the first line's stamp, when it is one (yyyy-MM-dd).
    std::optional<QDate> date() const { return m_date; }

private:
    bool takeAt(std::string_view line, std::size_t stampStart, const SampleList &firstChannel, SampleData &sample)
    {
        const StampTime stamp = readStamp(line, stampStart);
        std::int64_t absolute = m_rollOver.absolute(stamp);
        if (stamp.millis >= 500)
            absolute += 1;
        if (!m_timeBase) {
            m_timeBase = toSeconds(absolute);
            if (stampStart > 1)
                m_date = dateIn(line.substr(0, stampStart - 1));
        } else if (!firstChannel.empty() && toSeconds(absolute - *m_timeBase) == firstChannel.back().seconds) {
            return false;
        }
        sample.seconds = toSeconds(absolute - *m_timeBase);
        sample.millis = static_cast<std::uint16_t>(stamp.millis);
        return true;
    }

    static std::optional<QDate> dateIn(std::string_view text)
    {
        const QDate d = QDate::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())).trimmed(),
                                          QStringLiteral("yyyy-MM-dd"));
        return d.isValid() ? std::optional(d) : std::nullopt;
    }

    StampAt m_at;
    RollOver m_rollOver;
    DateTimeStampStart m_start;
    std::optional<std::int32_t> m_timeBase;
    std::optional<QDate> m_date;
};

// Room for `count` samples, its pages mapped in at once (see PrefaultForWriting).
inline void reserveSamples(SampleList &list, std::size_t count)
{
    list.reserve(count);
    PrefaultForWriting(list.data(), list.capacity() * sizeof(SampleData));
}

// Runs a parser's line loop. A conversion or any other error ends the file: its message
// and the line it happened on (`current`, a view into `text`) go into `outcome`, and what
// was read before stays.
template <typename ReadLines>
void readProtected(std::string_view text, const std::string_view &current, ParseOutcome &outcome, ReadLines &&readLines)
{
    auto stop = [&](const QString &message) {
        LoadError error;
        error.message = message;
        if (current.data() >= text.data() && current.data() <= text.data() + text.size())
            error.line = countLines(text.substr(0, static_cast<std::size_t>(current.data() - text.data()))) + 1;
        outcome.error = std::move(error);
    };
    try {
        readLines();
    } catch (const ConversionError &e) {
        stop(e.message());
    } catch (const std::bad_alloc &) {
        stop(QStringLiteral("Out of memory: the run is too large for the memory available"));
    } catch (const std::exception &e) {
        stop(QString::fromLocal8Bit(e.what()));
    }
}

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

// The texts R1 .. R4 of a line, found in one scan: R1 is the text after the line's first
// tab (the whole line when it holds none), cut to 100 characters; each next one the text
// after the first tab of the one before, or all of it when that holds no tab. So all lie
// within R1, and its first three tabs tell them apart.
class TabColumns {
public:
    TabColumns(std::string_view line, std::size_t firstTab)
        : m_r1(firstTab == std::string_view::npos ? line.substr(0, 100) : line.substr(firstTab + 1, 100))
    {
        for (std::size_t i = 0; i < m_r1.size() && m_tabs < 3; ++i)
            if (m_r1[i] == '\t')
                m_tab[m_tabs++] = i;
    }
    // Rk, k from 1 to 4.
    std::string_view r(int k) const { return m_r1.substr(begin(k)); }
    // Rk holds a tab (k from 1 to 3).
    bool hasTab(int k) const { return static_cast<std::size_t>(k - 1) < m_tabs; }
    // Rk up to its first tab; empty when it holds none (k from 1 to 3).
    std::string_view upToTab(int k) const
    {
        if (!hasTab(k))
            return {};
        const std::size_t b = begin(k);
        return m_r1.substr(b, m_tab[k - 1] - b);
    }

private:
    std::size_t begin(int k) const
    {
        const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(k - 1), m_tabs);
        return taken == 0 ? 0 : m_tab[taken - 1] + 1;
    }
    std::string_view m_r1;
    std::size_t m_tab[3] = {};
    std::size_t m_tabs = 0;
};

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
