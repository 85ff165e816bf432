/*
 * Tests the error log helpers and commands. InstrumentLabel and errorLogFallbackFolder read a run
 * path, classifyErrorLogLine sorts a line into plain, problem or start-up, and buildErrorLogPage
 * turns a label, a file name and lines into page lines coloured blue or red. viewLatestErrorLogs
 * and viewErrorLogs run against a recorded environment that keeps the pages opened, the texts
 * asked and the failures, so their choice and order of files is checked without a browser.
 */
#include "testfiles.h"
#include "views/errorlogpages.h"
#include "viewstestsupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace runscope;
using runscope::test::crlf;

// The label is the number of the last "cust" segment made of digits, minus 2000: cust2345 gives
// 345, and in /a/cust3000/b/cust2100 it is cust2100 that gives 100. A bare cust, letters after
// cust or a capital C give no label. The fallback is instead the first segment starting with
// lowercase cust plus "/systemLog/", and only when a folder follows it, so /data/cust2345 alone
// has none.
TEST(InstrumentLabel, TakesTheLastCustFolderMinus2000)
{
    struct Case {
        const char *path;
        const char *label;
        const char *fallback; // of the same path without its trailing "/"
    } cases[] = {
        {"/data/cust2345/run7/", "345", "/data/cust2345/systemLog/"},
        {"/data/cust/2345/run7/", "", "/data/cust/systemLog/"},
        {"/a/cust3000/b/cust2100/run/", "100", "/a/cust3000/systemLog/"},
        {"/data/custX12/run/", "", "/data/custX12/systemLog/"},
        {"/data/Cust2345/run/", "", ""},
        {"/data/run7/", "", ""},
        {"/data/cust2345/", "345", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(InstrumentLabel(QLatin1String(c.path)), QLatin1String(c.label)) << c.path;
        QString runFolder = QLatin1String(c.path);
        // The fallback takes a run folder without its trailing slash, so the case path is chopped
        // first.
        runFolder.chop(1);
        EXPECT_EQ(errorLogFallbackFolder(runFolder), QLatin1String(c.fallback)) << c.path;
    }
}

// ERROR before the "errorstream line:" marker and error after it make a problem, but the
// ErrorStream in the first case does not. A problem word beats start-up, so "booting failed:
// invalid" is a problem. BOOTING alone is a start-up line, while booting after the marker stays
// plain.
TEST(ErrorLogLines, ProblemAndStartUpRules)
{
    struct Case {
        const char *line;
        ErrorLineKind kind;
    } cases[] = {
        {"ErrorStream line: all fine", ErrorLineKind::Plain},
        {"errorstream line: invalid value", ErrorLineKind::Problem},
        {"errorstream line: Exception thrown", ErrorLineKind::Problem},
        {"ERROR before errorstream line: x", ErrorLineKind::Problem},
        {"errorstream line: then an error", ErrorLineKind::Problem},
        {"System BOOTING", ErrorLineKind::StartUp},
        {"booting failed: invalid", ErrorLineKind::Problem},
        {"errorstream line: booting", ErrorLineKind::Plain},
        {"plain text", ErrorLineKind::Plain},
    };
    for (const Case &c : cases)
        EXPECT_EQ(classifyErrorLogLine(QLatin1String(c.line)), c.kind) << c.line;
}

// Trace: a header table with an instrument row and a log file row comes first. Then each line is
// escaped: the Booting line blue, the Invalid line red and "normal" bare.
TEST(ErrorLogPage, PageIsExact)
{
    const QStringList page = buildErrorLogPage("345", "error.log", {"Booting <v2>", "Invalid & bad", "normal"});
    EXPECT_EQ(crlf(page),
              crlf({"<html><head><title>error.log</title></head><body>",
                    "<table style=\"font-weight: bold;font-size: 110%;color:white\" width=\"100%\" cellpadding=\"5\" "
                    "border=\"0\" bgcolor=\"#6e94b9\">",
                    "<tr><td nowrap width=\"1%\">VIREO-LC</td><td width=\"99%\">: 345</td></tr>",
                    "<tr><td nowrap width=\"1%\">Log file</td><td width=\"99%\">: error.log</td></tr>", "</table>",
                    "<font color=\"blue\">Booting &lt;v2&gt;</font><br>",
                    "<font color=\"red\">Invalid &amp; bad</font><br>", "normal<br>", "</body></html>"}));
    // Anchored for links: each line carries its line number in the file, nothing else changes.
    const QStringList anchored =
        buildErrorLogPage("345", "error.log", {"Booting <v2>", "Invalid & bad", "normal"}, true);
    // The page has 9 lines, so mid(5, 3) picks the three body lines before the closing tag. The
    // anchored page only adds the line-N prefixes.
    EXPECT_EQ(anchored.mid(page.size() - 4, 3),
              (QStringList{"<a id=\"line-1\"></a><font color=\"blue\">Booting &lt;v2&gt;</font><br>",
                           "<a id=\"line-2\"></a><font color=\"red\">Invalid &amp; bad</font><br>",
                           "<a id=\"line-3\"></a>normal<br>"}));
    // With an empty label the instrument row is left out, so index 2 is the log file row.
    const QStringList noLabel = buildErrorLogPage("", "a.log", {"x"});
    EXPECT_EQ(noLabel[2],
              QStringLiteral("<tr><td nowrap width=\"1%\">Log file</td><td width=\"99%\">: a.log</td></tr>"));
}

// Unlike the command log page, skipping starts past exactly 10000 lines: 10001 lines skip 1. The
// anchors keep the file's numbering, so the first shown line is line-2.
TEST(ErrorLogPage, LongFileShowsItsLastTenThousandLines)
{
    for (int count : {10000, 10001}) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("line %1").arg(i);
        const QStringList page = buildErrorLogPage("", "error.log", lines, true);
        // page[4] follows the head, the table start, the log file row and "</table>", as the label
        // is empty.
        if (count == 10000) {
            EXPECT_EQ(page[4], QStringLiteral("<a id=\"line-1\"></a>line 1<br>"));
        } else {
            EXPECT_EQ(page[4], QStringLiteral("<strong>...Skipped 1 lines!</strong><br>"));
            EXPECT_EQ(page[5], QStringLiteral("<a id=\"line-2\"></a>line 2<br>")); // numbered as in the file
        }
        // The last body line sits just before the closing line and is numbered with count in both
        // cases.
        EXPECT_EQ(page[page.size() - 2], QStringLiteral("<a id=\"line-%1\"></a>line %1<br>").arg(count));
    }
}

namespace {

// Names of the pages opened, in order.
QStringList openedNames(const QStringList &paths)
{
    QStringList names;
    for (const QString &p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

TEST(LatestErrorLogs, TwoNewestCopiesThenTheCurrentFile)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/R1");
    for (const char *name : {"error.log", "error.log.2026-03-01", "error.log.2026-03-02", "protocol.log.1",
                             "protocol.log.2", "protocol.log.10", "protocol.log", "errorServer.log.x_y", "notes.log.1"})
        test::writeFile(run, QLatin1String(name), "a line\r\n");
    QList<ErrorLogCandidate> files;
    viewLatestErrorLogs(rec.env, run, true, files);
    EXPECT_EQ(openedNames(rec.opener.opened),
              (QStringList{"errorServer.log.x_y.html", "error.log.2026-03-02.html", "error.log.2026-03-01.html",
                           "protocol.log.2.html", "protocol.log.10.html", "error.log.html", "protocol.log.html"}));
    EXPECT_EQ(files.size(), 8);
    EXPECT_TRUE(files.first().tag.isEmpty());
}

// The dot in R.1 must not merge the names. Copies open as protocol.log.2, error.log.2,
// protocol.log.1, error.log.1.
TEST(LatestErrorLogs, DotInTheFolderNameKeepsKeysApart)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("runs/R.1");
    for (const char *name : {"error.log.1", "error.log.2", "protocol.log.1", "protocol.log.2"})
        test::writeFile(run, QLatin1String(name), "x\r\n");
    QList<ErrorLogCandidate> files;
    viewLatestErrorLogs(rec.env, run, false, files);
    EXPECT_EQ(openedNames(rec.opener.opened),
              (QStringList{"protocol.log.2.html", "error.log.2.html", "protocol.log.1.html", "error.log.1.html"}));
}

// The run folder holds no logs, so the page comes from cust2345/systemLog and its header shows
// label 345. A folder with no logs and no cust segment opens nothing and asks nothing.
TEST(LatestErrorLogs, FallsBackToTheSystemLogFolderAndStaysSilentWithoutLogs)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("data/cust2345/run7");
    const QString systemLog = rec.folder("data/cust2345/systemLog");
    test::writeFile(systemLog, "error.log", "x\r\n");
    QList<ErrorLogCandidate> files;
    viewLatestErrorLogs(rec.env, run, true, files);
    EXPECT_EQ(rec.opener.opened, QStringList{rec.tempFolder() + "/error.log.html"});
    EXPECT_TRUE(test::readFile(rec.tempFolder() + "/error.log.html").contains(": 345</td>"));

    test::RecordedEnvironment empty;
    viewLatestErrorLogs(empty.env, empty.folder("R"), true, files);
    EXPECT_TRUE(empty.opener.opened.isEmpty());
    EXPECT_TRUE(empty.ports.asked.isEmpty());
}

TEST(AllErrorLogs, OpensEveryRecognisedNonEmptyLog)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("R1");
    test::writeFile(run, "error.log", "x\r\n");
    test::writeFile(run, "message.log.1", "x\r\n");
    test::writeFile(run, "protocol.log.1", "");
    test::writeFile(run, "other.log", "x\r\n");
    QDir().mkpath(run + "/error.log.dir");
    viewErrorLogs(rec.env, run, false);
    EXPECT_TRUE(rec.opener.opened.isEmpty());
    EXPECT_EQ(rec.ports.asked, QStringList{"No log files opened in default web browser!"});

    test::RecordedEnvironment expert;
    viewErrorLogs(expert.env, run, true);
    QStringList names = openedNames(expert.opener.opened);
    names.sort();
    EXPECT_EQ(names, (QStringList{"error.log.html", "message.log.1.html"}));
    EXPECT_TRUE(expert.ports.asked.isEmpty());
}

// An opener result of 31 becomes a failure naming the page path. The log then counts as not
// opened, so the no-logs text follows.
TEST(AllErrorLogs, ShellFailureCountsAsNotOpened)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("R1");
    test::writeFile(run, "error.log.1", "x\r\n");
    rec.opener.result = 31;
    viewErrorLogs(rec.env, run, false);
    EXPECT_EQ(rec.failures, QStringList{"No web browser could be started to show 'error.log.1'. Open it yourself: " +
                                        rec.tempFolder() + "/error.log.1.html"});
    EXPECT_EQ(rec.ports.asked, QStringList{"No log files opened in default web browser!"});
}
