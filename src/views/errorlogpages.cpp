/*
 * Shows a run's error logs as HTML pages and provides the line classification the error entries
 * also use. viewErrorLogs opens a page for each wanted log of the run folder, or of the systemLog
 * folder from errorLogFallbackFolder when none opened; viewLatestErrorLogs collects candidates,
 * sorts them and opens at most two older copies per log plus every current file. Each page is
 * built by buildErrorLogPage, which colours lines with classifyErrorLogLine, then saved and opened
 * by WriteErrorLogPage. InstrumentLabel derives the header label from a numbered "/cust" segment
 * of the path.
 */
#include "errorlogpages.h"

#include "htmlpage.h"
#include "logdata/logfilenames.h"
#include "pageanchors.h"
#include "textfile.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <charconv>
#include <string>

namespace runscope {

namespace {

const QLatin1String kCust("/cust");
constexpr qsizetype kLabelSearchLength = 400;
constexpr qsizetype kShownErrorLines = 10000;
constexpr int kInstrumentOffset = 2000;

// One leading '+' is stripped and '-' is left to from_chars; blanks or trailing characters fail
// because the whole string must be consumed, so "+15" gives 15 and "15a" fails.
bool toWholeNumber(const QString &text, long long &out)
{
    std::string s = text.toStdString();
    if (!s.empty() && s.front() == '+')
        s.erase(0, 1);
    if (s.empty())
        return false;
    const auto result = std::from_chars(s.data(), s.data() + s.size(), out);
    return result.ec == std::errc() && result.ptr == s.data() + s.size();
}

// Entries matching "*.log*" with any attributes, file-system order, folders left out.
QStringList logEntries(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QStringList{QStringLiteral("*.log*")},
                          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QStringList names;
    for (const QFileInfo &entry : entries)
        if (!entry.isDir())
            names.append(entry.fileName());
    return names;
}

QString withTrailingSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString InstrumentLabel(const QString &path)
{
    // Example: "/x/cust2015/run1/" gives rest "2015/run1/", number 2015 and label "15". Only 400
    // characters after the match are searched; if they hold another "/cust" the search repeats on
    // them, so the last such segment in reach wins. A segment that is not a whole number followed
    // by '/' gives an empty label.
    const qsizetype at = path.indexOf(kCust);
    if (at < 0)
        return {};
    const QString rest = path.mid(at + kCust.size(), kLabelSearchLength);
    if (rest.contains(kCust))
        return InstrumentLabel(rest);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    long long number = 0;
    if (!toWholeNumber(rest.left(slash), number))
        return {};
    return QString::number(number - kInstrumentOffset);
}

QString errorLogFallbackFolder(const QString &runFolder)
{
    // Example: "/x/cust2015/runs/Run1" gives "/x/cust2015/systemLog/", the path up to the segment
    // holding the first "/cust"; without a slash after it there is no fallback. The result ends in
    // '/', as callers that append file names need.
    const qsizetype at = runFolder.indexOf(kCust);
    if (at < 0)
        return {};
    const qsizetype slash = runFolder.indexOf(QLatin1Char('/'), at + 1);
    if (slash < 0)
        return {};
    return runFolder.left(slash + 1) + QLatin1String("systemLog/");
}

ErrorLineKind classifyErrorLogLine(const QString &line)
{
    QString lower = asciiLower(line);
    const QLatin1String streamPhrase("errorstream line:");
    // All three searches run on the lowered line; the positions of "exception" and "invalid"
    // matter only as found or not.
    qsizetype e = lower.indexOf(QLatin1String("error"));
    const qsizetype x = lower.indexOf(QLatin1String("exception"));
    const qsizetype v = lower.indexOf(QLatin1String("invalid"));
    if (e < 0 && x < 0 && v < 0)
        return lower.contains(QLatin1String("booting")) ? ErrorLineKind::StartUp : ErrorLineKind::Plain;
    // The "error" of an "errorstream line:" prefix alone does not make a problem line.
    if (e >= 0 && e == lower.indexOf(streamPhrase)) {
        // remove() drops every occurrence of the phrase before "error" is looked up again:
        // "errorstream line: ok" is Plain, "errorstream line: error 5" stays Problem, and a stream
        // line saying "booting" is Plain, not StartUp.
        lower.remove(streamPhrase);
        e = lower.indexOf(QLatin1String("error"));
    }
    return (e >= 0 || x >= 0 || v >= 0) ? ErrorLineKind::Problem : ErrorLineKind::Plain;
}

QStringList buildErrorLogPage(const QString &label, const QString &fileName, const QStringList &lines, bool anchors)
{
    QStringList page;
    page << pageHead(fileName);
    page << QStringLiteral("<table style=\"font-weight: bold;font-size: 110%;color:white\" width=\"100%\" "
                           "cellpadding=\"5\" border=\"0\" bgcolor=\"#6e94b9\">");
    // The label row appears only when a label was found.
    if (!label.isEmpty())
        page << QLatin1String("<tr><td nowrap width=\"1%\">VIREO-LC</td><td width=\"99%\">: ") + htmlEscape(label) +
                    QLatin1String("</td></tr>");
    page << QLatin1String("<tr><td nowrap width=\"1%\">Log file</td><td width=\"99%\">: ") + htmlEscape(fileName) +
                QLatin1String("</td></tr>");
    page << QStringLiteral("</table>");
    const qsizetype count = lines.size();
    qsizetype first = 0;
    // Only the last kShownErrorLines lines are shown: 10005 lines skip 5.
    if (count > kShownErrorLines) {
        first = count - kShownErrorLines;
        page << QLatin1String("<strong>...Skipped ") + QString::number(first) + QLatin1String(" lines!</strong><br>");
    }
    for (qsizetype i = first; i < count; ++i) {
        // Every line carries the anchor of its line number in the file, so a link to an
        // entry needs nothing but the file and the line.
        const QString anchor = anchors ? anchorTag(entryAnchor(i + 1)) : QString();
        const QString text = htmlEscape(lines[i]);
        switch (classifyErrorLogLine(lines[i])) {
        case ErrorLineKind::Problem:
            page << anchor + QLatin1String("<font color=\"red\">") + text + QLatin1String("</font><br>");
            break;
        case ErrorLineKind::StartUp:
            page << anchor + QLatin1String("<font color=\"blue\">") + text + QLatin1String("</font><br>");
            break;
        case ErrorLineKind::Plain:
            page << anchor + text + QLatin1String("<br>");
            break;
        }
    }
    page << pageTail();
    return page;
}

bool WriteErrorLogPage(const PageEnvironment &env, const QString &label, const QString &folder, const QString &name)
{
    // folder must end with '/', since the source path is folder + name.
    const QString pageFile = env.tempFolder + QLatin1Char('/') + name + QLatin1String(".html");
    const QString source = folder + name;
    BusyScope busy(*env.ports);
    QStringList lines;
    // A missing path, a folder, a read failure or an empty file all return false without a status.
    if (QFileInfo(source).isFile())
        lines = readTextLines(source).value_or(QStringList{});
    if (lines.isEmpty())
        return false;
    if (!savePage(env, pageFile, buildErrorLogPage(label, name, lines, env.anchors)))
        return false;
    env.setStatus(QLatin1String("Trying to open '") + name + QLatin1String("' in default web browser, please wait..."));
    const int result = env.open(pageFile);
    busy.end();
    // A result of 32 or less is reported with noBrowserText and counts as not opened.
    if (result <= 32) {
        env.setFailureStatus(noBrowserText(name, pageFile, result));
        return false;
    }
    env.setStatus(QLatin1String("Log file '") + name + QLatin1String("' opened in default web browser."));
    return true;
}

bool OpenErrorLogsInFolder(const PageEnvironment &env, const QString &label, const QString &folder, bool expertMode)
{
    bool opened = false;
    // Every wanted entry is tried even after a failure; the result is true when at least one page
    // opened.
    for (const QString &name : logEntries(folder)) {
        if (!IsWantedLogFile(name, expertMode))
            continue;
        if (WriteErrorLogPage(env, label, folder, name))
            opened = true;
    }
    return opened;
}

bool CollectErrorLogs(const QString &folder, bool expertMode, QList<ErrorLogCandidate> &errorLogFiles)
{
    // The list is cleared first, so a call for the fallback folder replaces the run folder's
    // candidates.
    errorLogFiles.clear();
    for (const QString &name : logEntries(folder)) {
        if (!IsWantedLogFile(name, expertMode))
            continue;
        const QString path = folder + name;
        if (!QFileInfo(path).isFile())
            continue;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // The tag is the text after the last dot: "error.log.3" gives "3", while "error.log" in
        // any case gives an empty tag, which marks the current file.
        QString tag = name.mid(dot + 1);
        if (tag.compare(QLatin1String("log"), Qt::CaseInsensitive) == 0)
            tag.clear();
        errorLogFiles.append(ErrorLogCandidate{tag, path});
    }
    return !errorLogFiles.isEmpty();
}

void sortErrorLogCandidates(QList<ErrorLogCandidate> &candidates)
{
    // Stable, so candidates comparing equal ignoring case keep folder order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ErrorLogCandidate &a, const ErrorLogCandidate &b) {
        return compareTextIgnoringCase(a.sortText(), b.sortText()) < 0;
    });
}

void viewErrorLogs(const PageEnvironment &env, const QString &runFolder, bool expertMode)
{
    const QString folder = withTrailingSlash(runFolder);
    const QString label = InstrumentLabel(folder);
    bool opened = OpenErrorLogsInFolder(env, label, folder, expertMode);
    const QString fallback = errorLogFallbackFolder(runFolder);
    // The fallback is tried only when no page opened from the run folder; the label stays the run
    // folder's.
    if (!opened && !fallback.isEmpty())
        opened = OpenErrorLogsInFolder(env, label, fallback, expertMode);
    if (!opened)
        env.showMessage(QStringLiteral("No log files opened in default web browser!"));
}

namespace {

// The candidate's path up to the first "." of its file name: one key per kind of log.
QString logKey(const QString &path)
{
    // Example: "/x/error.log.3" and "/x/error.log.7" share the key "/x/error"; the dot is searched
    // only after the last slash, so dots in folder names do not count.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.indexOf(QLatin1Char('.'), slash + 1);
    return dot < 0 ? path : path.left(dot);
}

void writeCandidatePage(const PageEnvironment &env, const QString &label, const ErrorLogCandidate &candidate)
{
    const qsizetype slash = candidate.path.lastIndexOf(QLatin1Char('/'));
    // Splits the path back into a folder ending in '/' and a file name, as WriteErrorLogPage
    // needs.
    WriteErrorLogPage(env, label, candidate.path.left(slash + 1), candidate.path.mid(slash + 1));
}

} // namespace

void viewLatestErrorLogs(const PageEnvironment &env, const QString &runFolder, bool expertMode,
                         QList<ErrorLogCandidate> &errorLogFiles)
{
    const QString folder = withTrailingSlash(runFolder);
    const QString label = InstrumentLabel(folder);
    bool found = CollectErrorLogs(folder, expertMode, errorLogFiles);
    const QString fallback = errorLogFallbackFolder(runFolder);
    if (!found && !fallback.isEmpty())
        found = CollectErrorLogs(fallback, expertMode, errorLogFiles);
    // When neither folder has candidates nothing opens and errorLogFiles stays empty.
    if (!found)
        return;
    sortErrorLogCandidates(errorLogFiles);

    // Older copies, greatest tags first: the first two of each log are shown.
    QHash<QString, int> olderCopies;
    // The list is walked from its end, so the first two tagged candidates met per key are the two
    // that sort last; each tagged candidate is traced, also those not shown.
    for (qsizetype i = errorLogFiles.size() - 1; i >= 0; --i) {
        const ErrorLogCandidate &candidate = errorLogFiles[i];
        if (candidate.tag.isEmpty())
            continue;
        traceLine(QLatin1String(">>>> ") + candidate.sortText() + QLatin1String(" <<<<<<<"));
        const int count = ++olderCopies[logKey(candidate.path)];
        if (count < 3)
            writeCandidatePage(env, label, candidate);
    }
    // Current files, first to last: every log's current file is shown, also when it has
    // more than two older copies.
    for (const ErrorLogCandidate &candidate : errorLogFiles)
        if (candidate.tag.isEmpty())
            writeCandidatePage(env, label, candidate);
}

} // namespace runscope
