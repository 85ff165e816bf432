/*
 * Reads a run's error logs into time-stamped problem entries placed on the run's time axis.
 * readErrorEntries reads the wanted log names from the run folder, or from the fallback folder
 * when the run folder has none of them, and hands each file's lines to errorEntriesOfLines. That
 * function parses each line's stamp with readEntryStamp, turns it into run seconds with one
 * LogClock per file, splits level from text, and keeps only lines with a known severity or a
 * Problem classification. The merged entries are stable-sorted by seconds; entriesBetween and
 * nearestEntry then search such a list.
 */
#include "errorentries.h"

#include "errorlogpages.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace runscope {

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int32_t kHalfDay = 43200;

const char *const kCurrentLogs[] = {"error.log", "errorServer.log", "protocol.log", "unhandleerrors.log",
                                    "message.log"};

// A position past the end gives a null QChar, so a short line fails the separator comparisons
// instead of indexing beyond the string.
QChar charAt(const QString &s, qsizetype at)
{
    return at < s.size() ? s[at] : QChar();
}

// Reads exactly n ASCII digits at `at` into value; fails when the text is too short or any
// character is outside 0-9, and value may be partly written then.
bool digitsAt(const QString &s, qsizetype at, qsizetype n, int &value)
{
    if (at + n > s.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    return true;
}

// "HH:mm:ss" with an optional ".zzz" at `at`; the seconds of the day and the length.
bool readClock(const QString &s, qsizetype at, std::int32_t &secondOfDay, qsizetype &length)
{
    int h = 0, m = 0, sec = 0;
    // Seconds up to 60 are accepted, so a leap second parses; hours above 23 or minutes above 59
    // reject the stamp.
    if (!digitsAt(s, at, 2, h) || charAt(s, at + 2) != QLatin1Char(':') || !digitsAt(s, at + 3, 2, m) ||
        charAt(s, at + 5) != QLatin1Char(':') || !digitsAt(s, at + 6, 2, sec) || h > 23 || m > 59 || sec > 60)
        return false;
    length = 8;
    int millis = 0;
    // Milliseconds count only after '.' or ',' with exactly three digits; they add to the length,
    // not to the seconds, so 08:15:30.999 is second 29730 with length 12.
    if ((charAt(s, at + 8) == QLatin1Char('.') || charAt(s, at + 8) == QLatin1Char(',')) &&
        digitsAt(s, at + 9, 3, millis))
        length = 12;
    secondOfDay = (h * 60 + m) * 60 + sec;
    return true;
}

} // namespace

std::optional<EntryStamp> readEntryStamp(const QString &line)
{
    EntryStamp stamp;
    int y = 0, mo = 0, d = 0;
    if (digitsAt(line, 0, 4, y) && charAt(line, 4) == QLatin1Char('-') && digitsAt(line, 5, 2, mo) &&
        charAt(line, 7) == QLatin1Char('-') && digitsAt(line, 8, 2, d) &&
        (charAt(line, 10) == QLatin1Char(' ') || charAt(line, 10) == QLatin1Char('T'))) {
        const QDate date(y, mo, d);
        qsizetype length = 0;
        // A line that starts like a date but has an invalid date or clock is rejected outright,
        // not retried as an undated stamp. A full dated stamp takes 19 characters, 23 with
        // milliseconds.
        if (!date.isValid() || !readClock(line, 11, stamp.secondOfDay, length))
            return std::nullopt;
        stamp.date = date;
        stamp.length = 11 + length;
        return stamp;
    }
    if (!readClock(line, 0, stamp.secondOfDay, stamp.length))
        return std::nullopt;
    return stamp;
}

ErrorSeverity severityOf(const QString &level)
{
    // Compared after trimming and upper-casing, so " warn " and "Warning" both give Warning.
    const QString l = level.trimmed().toUpper();
    if (l == QLatin1String("FATAL") || l == QLatin1String("CRITICAL") || l == QLatin1String("CRIT"))
        return ErrorSeverity::Fatal;
    if (l == QLatin1String("ERROR") || l == QLatin1String("ERR"))
        return ErrorSeverity::Error;
    if (l == QLatin1String("WARN") || l == QLatin1String("WARNING"))
        return ErrorSeverity::Warning;
    return ErrorSeverity::Unknown;
}

QString severityName(ErrorSeverity severity)
{
    switch (severity) {
    case ErrorSeverity::Fatal:
        return QStringLiteral("fatal");
    case ErrorSeverity::Error:
        return QStringLiteral("error");
    case ErrorSeverity::Warning:
        return QStringLiteral("warning");
    case ErrorSeverity::Unknown:
        break;
    }
    return QStringLiteral("problem");
}

std::int64_t LogClock::secondsOf(const EntryStamp &stamp)
{
    // Only undated stamps advance the day, but every stamp updates m_previous. Example: previous
    // 23:50:00 (85800), then 00:05:00 (300); 300 < 85800 - 43200, so the day offset becomes 1.
    if (!stamp.date && m_previous && stamp.secondOfDay < *m_previous - kHalfDay)
        ++m_dayOffset;
    m_previous = stamp.secondOfDay;
    std::int64_t day = m_dayOffset;
    // A dated stamp counts days from the run's start date; without a start date it uses the
    // running offset. Example: timeBase 36000 and an undated 09:00:00 on day 0 give 32400 - 36000
    // = -3600.
    if (stamp.date && m_base.startDate)
        day = m_base.startDate->daysTo(*stamp.date);
    return day * kDay + stamp.secondOfDay - m_base.timeBase;
}

std::vector<ErrorEntry> errorEntriesOfLines(const QString &filePath, const QStringList &lines,
                                            const RunClockBase &clock)
{
    std::vector<ErrorEntry> entries;
    const QString fileName = QFileInfo(filePath).fileName();
    LogClock logClock(clock);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const std::optional<EntryStamp> stamp = readEntryStamp(line);
        if (!stamp)
            continue;
        const std::int64_t seconds = logClock.secondsOf(*stamp);
        ErrorEntry entry;
        entry.fileName = fileName;
        entry.filePath = filePath;
        entry.lineNumber = i + 1;
        entry.stamp = line.left(stamp->length);
        entry.seconds = seconds;
        // "stamp<TAB>level<TAB>text" names its level; other lines are text after the stamp.
        QString rest = line.mid(stamp->length);
        // Only one separator after the stamp is dropped.
        if (rest.startsWith(QLatin1Char('\t')) || rest.startsWith(QLatin1Char(' ')))
            rest.remove(0, 1);
        const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
        // A tab within the first 11 characters of the rest marks a level field: "ERROR\tpump
        // stalled" gives level "ERROR" and text "pump stalled"; a later tab leaves the whole rest
        // as text.
        if (tab >= 0 && tab <= 10) {
            entry.level = rest.left(tab);
            entry.text = rest.mid(tab + 1);
        } else {
            entry.text = rest;
        }
        entry.severity = severityOf(entry.level);
        // A line the pages show red, or one whose level says warning or worse.
        if (entry.severity == ErrorSeverity::Unknown && classifyErrorLogLine(line) != ErrorLineKind::Problem)
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ErrorEntry> readErrorEntries(const QString &runFolder, const RunClockBase &clock)
{
    // Returns whether any wanted name exists in the folder, even an empty or unreadable file, with
    // entries in list order: logs in kCurrentLogs order, each file's lines in order. Names match
    // ignoring case, so files differing only in case are all read.
    auto readFolder = [&clock](const QString &folder) {
        std::vector<ErrorEntry> all;
        bool anyLog = false;
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const char *wanted : kCurrentLogs) {
            for (const QString &name : names) {
                if (name.compare(QLatin1String(wanted), Qt::CaseInsensitive) != 0)
                    continue;
                anyLog = true;
                const QString path = dir.filePath(name);
                const QStringList lines = readTextLines(path).value_or(QStringList{});
                std::vector<ErrorEntry> entries = errorEntriesOfLines(path, lines, clock);
                all.insert(all.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
            }
        }
        return std::make_pair(anyLog, all);
    };
    auto [found, entries] = readFolder(runFolder);
    const QString fallback = errorLogFallbackFolder(runFolder);
    // The fallback is read only when the run folder has none of the wanted logs, not when its logs
    // merely hold no problem entries.
    if (!found && !fallback.isEmpty())
        entries = readFolder(fallback).second;
    // stable_sort keeps list order among equal seconds.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ErrorEntry &a, const ErrorEntry &b) { return a.seconds < b.seconds; });
    return entries;
}

std::vector<ErrorEntry> entriesBetween(const std::vector<ErrorEntry> &entries, std::int64_t first, std::int64_t last)
{
    std::vector<ErrorEntry> in;
    for (const ErrorEntry &e : entries)
        if (e.seconds >= first && e.seconds <= last)
            in.push_back(e);
    return in;
}

const ErrorEntry *nearestEntry(const std::vector<ErrorEntry> &entries, std::int64_t seconds)
{
    const ErrorEntry *best = nullptr;
    std::int64_t bestDistance = 0;
    for (const ErrorEntry &e : entries) {
        const std::int64_t distance = e.seconds > seconds ? e.seconds - seconds : seconds - e.seconds;
        // The strict comparison keeps the first-listed of equally near entries; an empty list
        // returns nullptr.
        if (!best || distance < bestDistance) {
            best = &e;
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace runscope
