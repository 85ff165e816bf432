/*
 * Builds two plain-text reports from the runs' command logs. For the summary, SummarizeRun reads
 * each run's CommandLog.txt and appends one tab-separated line, using stampSeconds to turn the
 * first and last stamps into seconds. createSummaryReport then sorts these lines, adds two header
 * lines, writes one file into the program folder named after the first run's instrument, and opens
 * it in the default editor. For flush air, ScanFlushAir collects the pump lines between the
 * "started" and "stopped" markers, and createFlushAirReport writes one file into each run folder
 * that has such lines. A DateTimeError from any run stops the summary before anything is written.
 */
#include "textreports.h"

#include "logdata/folderlookup.h"
#include "textfile.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cstdlib>

namespace runscope {

namespace {

// The length of a "YYYY-MM-DD HH:MM:SS" stamp at the start of a log line.
constexpr qsizetype kStampLength = 19;
// A run folder name longer than this loses 19 characters: the last ones for scripts, the first
// ones for methods. Names of 19 characters or fewer stay whole.
constexpr qsizetype kNameCut = 19;

QString startField(const QString &line)
{
    // A line needs at least 20 characters (the stamp and one more) to yield its first 19. A line
    // of exactly 19 characters gives "?", which SummarizeRun treats as no stamp.
    return line.size() < kStampLength + 1 ? QStringLiteral("?") : line.left(kStampLength);
}

long long secondsOf(const QDate &date, const QTime &time)
{
    // The Julian day times 86400, plus the whole seconds of the day, so milliseconds are dropped.
    // Only differences of these values are used.
    return date.toJulianDay() * 86400LL + time.msecsSinceStartOfDay() / 1000;
}

// The name of the folder `levels` above the run folder; empty when the path is too short.
QString folderAbove(const QString &runFolder, int levels)
{
    // Empty parts are skipped, so leading, trailing or doubled slashes never count as levels.
    const QStringList parts = runFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Level 0 is the run folder itself. For "/a/b/c/systemLog" and levels 1, the parts are a, b, c
    // and systemLog, and index 2 gives "c".
    const qsizetype index = parts.size() - 1 - levels;
    return index >= 0 ? parts[index] : QString();
}

bool writeReport(const PageEnvironment &env, const QString &path, const QStringList &lines)
{
    // On success the file is recorded with the environment. On failure the user sees a message,
    // and the caller decides whether to go on.
    if (writeTextLines(path, lines)) {
        env.noteWritten(path);
        return true;
    }
    env.showMessage(QLatin1String("Cannot create file \"") + shownPath(path) + QLatin1String("\"."));
    return false;
}

} // namespace

long long stampSeconds(const QString &stamp)
{
    // Date and time apart, so no time zone or daylight-saving rule touches the difference.
    if (stamp.size() == 19 && stamp[10] == QLatin1Char(' ')) {
        // The exact form is tried first. Any other 19-character text, or one whose date or time
        // does not parse, falls through to the locale form.
        const QDate date = QDate::fromString(stamp.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(stamp.mid(11), QStringLiteral("HH:mm:ss"));
        if (date.isValid() && time.isValid())
            return secondsOf(date, time);
    }
    const QLocale locale = QLocale::system();
    // The system locale's short date-and-time format, as the user's regional settings write it.
    const QDateTime regional = locale.toDateTime(stamp, locale.dateTimeFormat(QLocale::ShortFormat));
    if (regional.isValid())
        return secondsOf(regional.date(), regional.time());
    // Passed up to createSummaryReport, which shows the message and writes no report.
    throw DateTimeError(QLatin1Char('\'') + stamp + QLatin1String("' is not a valid date and time"));
}

QString summaryInstrument(const QString &runFolder)
{
    // The tests are case-sensitive and run in this order, so a path holding both "systemLog" and
    // "admin" takes the systemLog level.
    if (runFolder.contains(QLatin1String("systemLog")))
        return folderAbove(runFolder, 1);
    if (runFolder.contains(QLatin1String("admin")))
        return folderAbove(runFolder, 4);
    if (runFolder.contains(QLatin1String("maintenance")))
        return folderAbove(runFolder, 2);
    // When none of the three words appears there is no instrument, and the report is then named
    // "SummaryReport_.txt".
    return {};
}

QString summaryReportPath(const QString &programFolder, const QString &instrument)
{
    QString folder = programFolder;
    // Example: "/opt/rs" and instrument "X" give "/opt/rs/SummaryReport_X.txt". A folder already
    // ending in "/" gets no second slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QLatin1String("SummaryReport_") + instrument + QLatin1String(".txt");
}

void SummarizeRun(const QString &runFolder, QStringList &lines)
{
    const QString file = findFileIgnoringCase(runFolder, QStringLiteral("CommandLog.txt"));
    if (file.isEmpty())
        return;
    // An unreadable log counts as empty and adds no line.
    const QStringList log = readTextLines(file).value_or(QStringList{});
    if (log.isEmpty())
        return;
    const QString start = startField(log.first());
    const QString end = startField(log.last());
    QString minutes = QStringLiteral("?");
    // When either stamp is missing, minutes stays "?" and no parsing happens, so only a present
    // stamp can throw.
    if (start != QLatin1String("?") && end != QLatin1String("?")) {
        // Whole days and the seconds of the difference are not counted.
        const long long difference = std::llabs(stampSeconds(end) - stampSeconds(start));
        // llabs keeps the count positive when the last stamp is earlier than the first. Example: a
        // difference of 90061 seconds (one day, one hour, one minute and one second) leaves 3661,
        // which gives 1 * 60 + 1 = 61 minutes.
        const long long timeOfDay = difference % 86400;
        minutes = QString::number(timeOfDay / 3600 * 60 + timeOfDay % 3600 / 60);
    }
    // Only folder paths containing "maintenanceLog" (case-sensitive) count as scripts; every other
    // run is a method.
    const bool script = runFolder.contains(QLatin1String("maintenanceLog"));
    QString name = QFileInfo(runFolder).fileName();
    if (name.size() > kNameCut)
        name = script ? name.left(name.size() - kNameCut) : name.mid(kNameCut);
    // The fields are start stamp, minutes, type and name, in the column order of the header line
    // that createSummaryReport adds.
    lines.append(start + QLatin1Char('\t') + minutes + QLatin1Char('\t') +
                 (script ? QLatin1String("Script") : QLatin1String("Method")) + QLatin1Char('\t') + name);
}

void ScanFlushAir(const QString &runFolder, QStringList &lines)
{
    // The folder path is matched without regard to case; runs whose path does not mention "flush"
    // add nothing.
    if (!asciiLower(runFolder).contains(QLatin1String("flush")))
        return;
    QString file = findFileIgnoringCase(runFolder, QStringLiteral("CommandLog.txt"));
    // When no log is found, the expected path is still traced and read. The read then fails and no
    // line is added.
    if (file.isEmpty())
        file = runFolder + QLatin1String("/CommandLog.txt");
    traceLine(QLatin1String("---> ") + shownPath(file));
    const QStringList log = readTextLines(file).value_or(QStringList{});

    QString stamp, pump, value;
    bool inFlush = false;
    for (const QString &line : log) {
        const QString lower = asciiLower(line);
        // The marker lines switch the state before the check below. So the "started" line itself
        // is scanned, and the "stopped" line is not.
        if (lower.contains(QLatin1String("'flush air' started")))
            inFlush = true;
        else if (lower.contains(QLatin1String("'flush air' stopped")))
            inFlush = false;
        if (!inFlush)
            continue;
        // Only lines naming pump A, B or S inside the flush section are reported.
        if (!lower.contains(QLatin1String("pump a [")) && !lower.contains(QLatin1String("pump b [")) &&
            !lower.contains(QLatin1String("pump s [")))
            continue;
        // 1-based positions as found in the lower-case line; texts are cut from the line.
        const qsizetype m = lower.indexOf(QLatin1Char('[')) + 1;
        // asciiLower keeps positions, so indices found in the lower-case line cut the original
        // line. Example: with '[' at index 20, m is 21 and the stamp is the first 19 characters,
        // leaving out the character just before '['.
        stamp = m - 2 > 0 ? line.left(m - 2) : QString();
        const qsizetype r = lower.indexOf(QLatin1Char(']')) + 1;
        // If a line has no ']' or no "]:", pump or value keeps the previous pump line's text,
        // because the three strings live outside the loop.
        if (r > 0)
            pump = r - m - 1 > 0 ? line.mid(m, r - m - 1) : QString();
        const qsizetype o = lower.indexOf(QLatin1String("]:")) + 1;
        if (o > 0) {
            const qsizetype bracket = lower.indexOf(QLatin1Char('(')) + 1;
            const qsizetype p = bracket > 0 ? bracket : lower.size();
            // With "]:" at index 27, o is 28 and the value starts at index 29. A '(' at index 40
            // gives p 41 and count 8, so indices 29 to 36, leaving out the three characters before
            // '('. Without '(', the line's last four characters are left out.
            const qsizetype count = p - o - 5;
            value = count > 0 ? line.mid(o + 1, count) : QString();
        }
        lines.append(stamp + QLatin1Char('\t') + pump + QLatin1Char('\t') + value);
    }
}

void createSummaryReport(const PageEnvironment &env, const QString &programFolder, const QStringList &runFolders)
{
    QStringList lines;
    QString reportPath;
    QString instrument;
    try {
        for (const QString &folder : runFolders) {
            // The path comes from the first folder only, since summaryReportPath never returns an
            // empty path. Every run's line goes into that one report.
            if (reportPath.isEmpty()) {
                instrument = summaryInstrument(folder);
                reportPath = summaryReportPath(programFolder, instrument);
            }
            // May throw DateTimeError, which abandons the lines gathered so far.
            SummarizeRun(folder, lines);
        }
    } catch (const DateTimeError &error) {
        env.showMessage(error.message());
        return;
    }
    // reportPath is empty only when no run folder was given.
    if (lines.isEmpty() || reportPath.isEmpty()) {
        env.setFailureStatus(QStringLiteral("No report created !"));
    } else {
        // Stable, case-insensitive text order. Each line starts with its start stamp or "?", so
        // the order follows the stamp text, and equal lines keep the order of the runs.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const QString &a, const QString &b) { return compareTextIgnoringCase(a, b) < 0; });
        // Added after sorting, the second header first, so the instrument line ends up on top and
        // neither header is sorted.
        lines.prepend(QStringLiteral("Start date\tMinutes\tType\tMethod name"));
        lines.prepend(QLatin1String("Instrument:\t") + instrument);
        // writeReport has already shown the failure, so the editor is not tried.
        if (!writeReport(env, reportPath, lines))
            return;
        env.setStatus(QLatin1String("Summary report created : ") + shownPath(reportPath));
    }
    // Also reached when no lines were made: the editor is then still asked to open the report
    // path.
    BusyScope busy(*env.ports);
    const QString shown = shownPath(reportPath);
    env.setStatus(QLatin1String("Trying to open '") + shown + QLatin1String("' in default editor, please wait..."));
    // With no run listed there is no path; the shell would answer "file not found".
    const int result = reportPath.isEmpty() ? 2 : env.open(reportPath);
    // A result of 32 or less counts as failure and is passed on to noEditorText.
    if (result <= 32)
        env.setFailureStatus(noEditorText(QFileInfo(reportPath).fileName(), reportPath, result));
    else
        env.setStatus(QLatin1String("Text report '") + shown + QLatin1String("' opened in default editor."));
}

void createFlushAirReport(const PageEnvironment &env, const QStringList &runFolders)
{
    // One status for the runs as a whole: a run without lines after a written report must
    // not read as if nothing was written.
    QString lastWritten;
    bool stopped = false;
    // Runs are handled in order. Each one gets its own "Flushair report.txt" in its folder,
    // replacing any file already there.
    for (const QString &folder : runFolders) {
        QStringList lines;
        ScanFlushAir(folder, lines);
        if (lines.isEmpty())
            continue;
        const QString path = folder + QLatin1String("/Flushair report.txt");
        // The first write failure ends the loop, so later runs are not scanned.
        if (!writeReport(env, path, lines)) {
            stopped = true;
            break;
        }
        lastWritten = path;
    }
    // After a failure that follows earlier writes, the status still names the last file that was
    // written.
    if (!lastWritten.isEmpty())
        env.setStatus(QLatin1String("Flushair report created : ") + shownPath(lastWritten));
    else if (!stopped) // a report that cannot be written has said so in its own message
        env.setFailureStatus(QStringLiteral("No report created !"));
}

} // namespace runscope
