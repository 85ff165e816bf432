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
#include <initializer_list>
#include <memory>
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
    // whose second equals the last one `taken` gives false and is skipped whole.
    // A stamp piece that is no number raises ConversionError.
    bool take(std::string_view line, const StampSeconds &taken, SampleData &sample)
    {
        return takeAt(line, m_at == StampAt::LineStart ? 1 : m_start.startOf(line), taken, sample);
    }
    // The same with the position of the line's first tab already known (npos: none).
    bool take(std::string_view line, std::size_t firstTab, const StampSeconds &taken, SampleData &sample)
    {
        return takeAt(line, m_at == StampAt::LineStart ? 1 : m_start.startOf(line, firstTab), taken, sample);
    }

    // Set by the first line taken.
    std::optional<std::int32_t> timeBase() const { return m_timeBase; }
    // The date in front of the first line's stamp, when it is one (yyyy-MM-dd).
    std::optional<QDate> date() const { return m_date; }

private:
    bool takeAt(std::string_view line, std::size_t stampStart, const StampSeconds &taken, SampleData &sample)
    {
        const StampTime stamp = readStamp(line, stampStart);
        std::int64_t absolute = m_rollOver.absolute(stamp);
        if (stamp.millis >= 500)
            absolute += 1;
        if (!m_timeBase) {
            m_timeBase = toSeconds(absolute);
            if (stampStart > 1)
                m_date = dateIn(line.substr(0, stampStart - 1));
        } else if (!taken.empty() && toSeconds(absolute - *m_timeBase) == taken.back()) {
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

// A log's columns while it is read: one time stamp per line taken, held once for all the
// columns, and a value per column. Every line adds to all columns, so they stay of one length.
class LogColumns {
public:
    explicit LogColumns(std::size_t columns) : m_values(columns) {}

    // Room for `rows` lines, its pages mapped in at once (see PrefaultForWriting).
    void reserve(std::size_t rows)
    {
        m_seconds.reserve(rows);
        m_millis.reserve(rows);
        PrefaultForWriting(m_seconds.data(), m_seconds.capacity() * sizeof(std::int32_t));
        PrefaultForWriting(m_millis.data(), m_millis.capacity() * sizeof(std::uint16_t));
        for (std::vector<double> &column : m_values) {
            column.reserve(rows);
            PrefaultForWriting(column.data(), column.capacity() * sizeof(double));
        }
    }
    const StampSeconds &seconds() const { return m_seconds; }
    // One line: its stamp and a value for each column.
    void add(const SampleData &stamp, std::initializer_list<double> values)
    {
        m_seconds.push_back(stamp.seconds);
        m_millis.push_back(stamp.millis);
        auto value = values.begin();
        for (std::vector<double> &column : m_values)
            column.push_back(*value++);
    }
    // Column `i` as a sample list sharing the stamps; call for every column, then drop this.
    SampleList column(std::size_t i)
    {
        if (!m_sharedSeconds) {
            // A line cut short by running out of memory leaves no partial row behind.
            std::size_t rows = std::min(m_seconds.size(), m_millis.size());
            for (const std::vector<double> &column : m_values)
                rows = std::min(rows, column.size());
            m_seconds.resize(rows);
            m_millis.resize(rows);
            for (std::vector<double> &column : m_values)
                column.resize(rows);
            trim(m_seconds);
            trim(m_millis);
            m_sharedSeconds = std::make_shared<StampSeconds>(std::move(m_seconds));
            m_sharedMillis = std::make_shared<StampMillis>(std::move(m_millis));
        }
        trim(m_values[i]);
        return SampleList(std::move(m_values[i]), m_sharedSeconds, m_sharedMillis);
    }

private:
    // The room kept for lines that did not give a sample (a second read twice, a last line
    // cut short) is given back when it is more than a sliver; the copy that costs is brief.
    template <class T> static void trim(std::vector<T> &v)
    {
        if (v.capacity() - v.size() > v.size() / 64 + 64)
            v.shrink_to_fit();
    }

    StampSeconds m_seconds;
    StampMillis m_millis;
    std::vector<std::vector<double>> m_values;
    std::shared_ptr<StampSeconds> m_sharedSeconds;
    std::shared_ptr<StampMillis> m_sharedMillis;
};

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
