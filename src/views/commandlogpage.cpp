/*
 * Turns a run's command log into an HTML page and opens it in the browser. buildCommandLogPage
 * reads the lines twice: first it picks target-pressure, parameter and script-output lines into a
 * script view, then it lists the log itself, at most its last kShownLines lines, placing job
 * anchors as it goes. Whether the first pass found any script output decides whether the second
 * pass colours lines by their words. viewCommandLog finds the file with commandLogPath, reads it,
 * saves the page in the environment's temp folder and hands it to env.open, putting each failure
 * in the status line.
 */
#include "commandlogpage.h"

#include "htmlpage.h"
#include "logdata/folderlookup.h"
#include "logdata/numbers.h"
#include "pageanchors.h"
#include "textfile.h"

#include <QFileInfo>

#include <cmath>

namespace runscope {

namespace {

// Tags are matched anywhere in the line, tab included, by a case-sensitive QString::contains.
const QLatin1String kTargetTag("\t[Prepare gradient] target pressure:");
const QLatin1String kParametersTag("\tPARAMETERS -");
const QLatin1String kOutputTag("\tOUTPUT -");
// Each cut equals its tag's length without the leading tab, so eventText.mid(cut) drops the tag
// only when the tag directly follows the line's first tab; the parameters tag, for instance, is 12
// characters after the tab.
constexpr int kTargetCut = 35;
constexpr int kParametersCut = 12;
constexpr int kOutputCut = 8;

// Files up to this many lines show whole; longer ones show their last kShownLines.
constexpr qsizetype kWholeFileLimit = 10020;
// Worked: 10020 lines show whole; 10021 lines start at index 21 (10021 - 10000), and the heading
// reports 21 skipped lines.
constexpr qsizetype kShownLines = 10000;

// Applied to script-output text; a match shows the row bold red. The text is ASCII-lowercased
// first, so each word here must be lowercase, and "check " needs its trailing blank.
const char *const kOutputProblemWords[] = {"error",
                                           "fail",
                                           "warn",
                                           "unable to",
                                           "check ",
                                           "insufficient",
                                           "not possible",
                                           "should be calibrated",
                                           "test for air and leaks"};
// Used only in the second pass and only when the log has no script output; checked before
// kInformativeWords, so a line holding both kinds of word shows red.
const char *const kLogProblemWords[] = {"error",  "fail",         "warn",         "unable to",
                                        "check ", "insufficient", "not possible", "should be calibrated"};
const char *const kInformativeWords[] = {
    "system tight",    "pass!",       "pass,",     "pass.",        "pass ",    "passed",    "flow sensor a =",
    "flow sensor b =", "flow loss =", "overshoot", "average flow", "calibrat", "iteration", "checking"};

// True when any word occurs in lowerText; the caller lowers the text, the words are compared as
// written, and N comes from the array, so each list is passed with its size.
template <size_t N> bool containsAny(const QString &lowerText, const char *const (&words)[N])
{
    for (const char *word : words)
        if (lowerText.contains(QLatin1String(word)))
            return true;
    return false;
}

// The stamp is escaped before it is wrapped, so a '<' or '&' in a stamp shows as text.
QString grey(const QString &stamp)
{
    return QLatin1String("<span style=\"color:gray\">") + htmlEscape(stamp) + QLatin1String("</span>");
}

// The value after a target-pressure tag: trimmed; a number shows rounded down with " bar".
QString targetPressure(const QString &eventText)
{
    // Example: eventText "[Prepare gradient] target pressure: 12.7" gives value "12.7", shown as
    // "12 bar"; "-0.5" floors to "-1 bar". Text that does not parse is shown escaped and without a
    // unit.
    const QString value = trimBlanks(eventText.mid(kTargetCut));
    double number = 0;
    if (!tryParseFloat(value.toLatin1().toStdString(), number))
        return htmlEscape(value);
    return QString::number(std::floor(number), 'f', 0) + QLatin1String(" bar");
}

} // namespace

// Only the success of tryParseFloat is returned; the parsed value is dropped.
bool IsFloat(const QString &text)
{
    double value = 0;
    return tryParseFloat(text.toLatin1().toStdString(), value);
}

QStringList buildCommandLogPage(const QString &runFolderName, const QString &sourcePath, const QStringList &lines,
                                bool anchors)
{
    QStringList page;
    page << pageHead(shownPath(runFolderName + QLatin1String("/commandLog.txt")));
    page << QLatin1String("<strong><strong>Source File : ") + htmlEscape(shownPath(sourcePath)) +
                QLatin1String("</strong></strong><br>");

    // First pass: the script view.
    bool hasOutput = false;
    // A line matching several tags yields one row per tag, in the order target, parameters,
    // output. Lines without a tab have no stamp and are left out of both passes.
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const QString stamp = line.left(tab);
        const QString eventText = line.mid(tab + 1);
        if (line.contains(kTargetTag)) {
            // Each target pressure starts a new block with a rule.
            page << QLatin1String("<hr>") + grey(stamp) +
                        QLatin1String("&nbsp;&nbsp;<span style=\"color:blue\"> Target pressure: </span><span "
                                      "style=\"color:black\">") +
                        targetPressure(eventText) + QLatin1String("</span><br>");
        }
        if (line.contains(kParametersTag)) {
            page << grey(stamp) +
                        QLatin1String("&nbsp;&nbsp;<span style=\"color:blue\"> Parameters: </span><span "
                                      "style=\"color:green\">") +
                        htmlEscape(eventText.mid(kParametersCut)) + QLatin1String("</span><br>");
        }
        if (line.contains(kOutputTag)) {
            const QString output = eventText.mid(kOutputCut);
            const QString wrapped =
                containsAny(asciiLower(output), kOutputProblemWords)
                    ? QLatin1String("<span style=\"color:red\"><strong>") + htmlEscape(output) +
                          QLatin1String("</strong></span>")
                    : QLatin1String("<span style=\"color:blue\">") + htmlEscape(output) + QLatin1String("</span>");
            // The script-output heading is written once, just before the first output row;
            // hasOutput then also switches off the word colouring of the second pass.
            if (!hasOutput)
                page << QStringLiteral("<hr><strong>Script output Window:</strong><br>");
            hasOutput = true;
            page << grey(stamp) + QLatin1String("&nbsp;&nbsp;") + wrapped + QLatin1String("<br>");
        }
    }

    // Second pass: the command log itself, at most its last lines.
    const qsizetype count = lines.size();
    const qsizetype start = count > kWholeFileLimit ? count - kShownLines : 0;
    // Each job's anchor sits on its starting line, or on the next line shown when that one
    // is not (skipped, or without a tab), so every job of the log has one.
    const std::vector<qsizetype> jobLines = anchors ? jobStartLines(lines) : std::vector<qsizetype>{};
    std::size_t nextJob = 0;
    // Returns, as one string, the anchors of every job not yet written whose starting line is at
    // or before lineIndex; nextJob only moves forward, so each anchor is written once when
    // jobLines ascend, and a job starting before `start` lands on the first shown row.
    auto anchorsUpTo = [&](qsizetype lineIndex) {
        QString anchors;
        for (; nextJob < jobLines.size() && jobLines[nextJob] <= lineIndex; ++nextJob)
            anchors += anchorTag(jobAnchor(int(nextJob)));
        return anchors;
    };
    bool headerWritten = false;
    for (qsizetype i = start; i < count; ++i) {
        const QString &line = lines[i];
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        // The heading waits for the first shown line with a tab, so a shown tail without any
        // stamped line gets no Command Log section.
        if (!headerWritten) {
            page << QStringLiteral("<hr><strong>Command Log:</strong><br>");
            // Here count - kShownLines equals start, the number of lines left out.
            if (start > 0)
                page << QLatin1String("<strong>...Skipped the first ") + QString::number(count - kShownLines) +
                            QLatin1String(" lines!</strong><br>");
            headerWritten = true;
        }
        const QString eventText = line.mid(tab + 1);
        QString shown = htmlEscape(eventText);
        if (!hasOutput) {
            const QString lower = asciiLower(eventText);
            if (containsAny(lower, kLogProblemWords))
                shown = QLatin1String("<font color=\"red\"><strong>") + shown + QLatin1String("</strong></font>");
            else if (containsAny(lower, kInformativeWords))
                shown = QLatin1String("<font color=\"blue\">") + shown + QLatin1String("</font>");
        }
        page << anchorsUpTo(i) + QLatin1String("<font color=\"gray\">") + htmlEscape(line.left(tab)) +
                    QLatin1String("</font>&nbsp;&nbsp;") + shown + QLatin1String("<br>");
    }
    // Anchors of jobs starting after the last shown stamped row are written after it, so none is
    // lost.
    if (const QString rest = anchorsUpTo(count); !rest.isEmpty())
        page << rest;
    page << pageTail();
    return page;
}

// An empty folder gives an empty path without touching the disk; otherwise the name is matched
// ignoring case by findFileIgnoringCase.
QString commandLogPath(const QString &runFolder)
{
    if (runFolder.isEmpty())
        return {};
    return findFileIgnoringCase(runFolder, QStringLiteral("commandLog.txt"));
}

void viewCommandLog(const PageEnvironment &env, const QString &runFolder)
{
    const QString source = commandLogPath(runFolder);
    if (source.isEmpty()) {
        env.setFailureStatus(QStringLiteral("Command Log could not open! File not found!"));
        return;
    }
    BusyScope busy(*env.ports);
    // A read failure becomes an empty list and is reported as an empty file.
    const QStringList lines = readTextLines(source).value_or(QStringList{});
    if (lines.isEmpty()) {
        env.setFailureStatus(QStringLiteral("Command Log could not open! File Empty!"));
        return;
    }
    const QString pageFile = env.tempFolder + QLatin1String("/commandLog.html");
    const QString runName = QFileInfo(runFolder).fileName();
    // The page names the file as the run folder + "commandLog.txt", whatever case the disk uses.
    const QString shownSource = runFolder + QLatin1String("/commandLog.txt");
    // When savePage fails the function returns without setting a further status here.
    if (!savePage(env, pageFile, buildCommandLogPage(runName, shownSource, lines, env.anchors)))
        return;
    env.setStatus(QStringLiteral("Trying to open 'commandLog.html' in default web browser, please wait..."));
    const int result = env.open(pageFile);
    // The busy state ends once env.open has returned, before the final status is set.
    busy.end();
    // A result of 32 or less is reported as a failure with noBrowserText; anything above counts as
    // opened.
    if (result <= 32)
        env.setFailureStatus(noBrowserText(QStringLiteral("commandLog.html"), pageFile, result));
    else
        env.setStatus(QStringLiteral("Log file 'commandLog.html' opened in default web browser."));
}

} // namespace runscope
