#pragma once
// The time-stamped problem entries of a run's error logs ("error.log", "errorServer.log",
// "protocol.log", "unhandleerrors.log", "message.log"; the run folder's own, else those of the
// customer's "systemLog" folder, where the error-log pages look too), placed on the run's
// time axis. A problem entry is a stamped line the error-log pages show red, or one whose
// level field says warning or worse ("WARN", "ERROR", "FATAL").

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace runscope {

enum class ErrorSeverity { Unknown, Warning, Error, Fatal };

struct ErrorEntry {
    QString fileName;         // "error.log"
    QString filePath;         // the log file read
    qsizetype lineNumber = 0; // 1-based: the page's anchor is entryAnchor(lineNumber)
    std::int64_t seconds = 0; // on the run's time axis; may lie before 0 or after the run
    QString stamp;            // the stamp as written
    ErrorSeverity severity = ErrorSeverity::Unknown;
    QString level; // the level field as written ("ERROR"), empty when the line has none
    QString text;  // the line after its stamp and level
};

// Where the run's clock stands: run second 0 is `timeBase` seconds after midnight of
// `startDate` (no date: the logs write none).
struct RunClockBase {
    std::int32_t timeBase = 0;
    std::optional<QDate> startDate;
};

// "yyyy-MM-dd HH:mm:ss[.zzz]" or "HH:mm:ss[.zzz]" at the start of a line: its date (when
// written) and its seconds after midnight; std::nullopt when the line starts otherwise.
struct EntryStamp {
    std::optional<QDate> date;
    std::int32_t secondOfDay = 0;
    qsizetype length = 0; // characters the stamp takes
};
std::optional<EntryStamp> readEntryStamp(const QString &line);

// A log's stamps on the run's time axis. Dated stamps count days from the run's date;
// undated ones follow the file's own clock: a step back of more than twelve hours is the
// next day. One object per file, fed its lines in order.
class LogClock {
public:
    explicit LogClock(const RunClockBase &base) : m_base(base) {}
    std::int64_t secondsOf(const EntryStamp &stamp);

private:
    RunClockBase m_base;
    std::int64_t m_dayOffset = 0;
    std::optional<std::int32_t> m_previous;
};

// "ERROR", "FATAL", "WARN"... as a severity.
ErrorSeverity severityOf(const QString &level);
QString severityName(ErrorSeverity severity);

// The problem entries of one error log's lines, in file order. Entries without a date
// follow the file's clock: a step back of more than twelve hours is the next day.
std::vector<ErrorEntry> errorEntriesOfLines(const QString &filePath, const QStringList &lines,
                                            const RunClockBase &clock);

// Every problem entry of the run's current error logs, ordered by time (file order for ties).
std::vector<ErrorEntry> readErrorEntries(const QString &runFolder, const RunClockBase &clock);

// The entries with first <= seconds <= last.
std::vector<ErrorEntry> entriesBetween(const std::vector<ErrorEntry> &entries, std::int64_t first, std::int64_t last);
// The entry nearest to the time, nullptr when there is none.
const ErrorEntry *nearestEntry(const std::vector<ErrorEntry> &entries, std::int64_t seconds);

} // namespace runscope
