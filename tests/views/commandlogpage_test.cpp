/*
 * Checks the command log view at two levels. buildCommandLogPage turns a run name, a source path
 * and log lines into page lines. viewCommandLog reads the run's log, saves the page in the
 * environment's temp folder and opens it. The page is a head and a source line, then an optional
 * highlight section for target pressure, parameters and script output, then the "Command Log:"
 * section with each tab-holding line, its time grey and its text escaped and coloured by words.
 * Long logs keep their last 10000 lines, a flag adds job anchors, and IsFloat is tested on its own
 * at the end.
 */
#include "testfiles.h"
#include "views/commandlogpage.h"
#include "viewstestsupport.h"

#include <gtest/gtest.h>

using namespace runscope;
using runscope::test::crlf;

namespace {

// The title joins the run name with a lowercase commandLog.txt, whatever the source path says.
const QString kHead = QStringLiteral("<html><head><title>R1/commandLog.txt</title></head><body>");
// The source path is shown as given, inside two strong tags.
const QString kSource = QStringLiteral("<strong><strong>Source File : /data/R1/commandLog.txt</strong></strong><br>");

} // namespace

// Trace: "no tab here" has no tab and is dropped from both sections. 250.7 becomes "250 bar", the
// PARAMETERS tag becomes a blue label with the rest green and escaped, and only the first
// highlight line carries "<hr>". In the Command Log section the same lines appear raw but escaped.
// "Checking flow" is blue and "check flow & valve" red and bold.
TEST(CommandLogPage, WholePageOfASmallLogIsExact)
{
    const QStringList log{
        QStringLiteral("no tab here"),
        QStringLiteral("12:00:00\t[Prepare gradient] target pressure: 250.7"),
        QStringLiteral("12:00:01\tPARAMETERS - flow=1.5 <ul/min>"),
        QStringLiteral("12:00:02\tChecking flow"),
        QStringLiteral("12:00:03\tcheck flow & valve"),
        QStringLiteral("12:00:04\tIdle"),
    };
    const QByteArray expected = crlf({
        kHead,
        kSource,
        QStringLiteral("<hr><span style=\"color:gray\">12:00:00</span>&nbsp;&nbsp;<span style=\"color:blue\"> Target "
                       "pressure: </span><span style=\"color:black\">250 bar</span><br>"),
        QStringLiteral("<span style=\"color:gray\">12:00:01</span>&nbsp;&nbsp;<span style=\"color:blue\"> Parameters: "
                       "</span><span style=\"color:green\"> flow=1.5 &lt;ul/min&gt;</span><br>"),
        QStringLiteral("<hr><strong>Command Log:</strong><br>"),
        QStringLiteral("<font color=\"gray\">12:00:00</font>&nbsp;&nbsp;[Prepare gradient] target pressure: 250.7<br>"),
        QStringLiteral("<font color=\"gray\">12:00:01</font>&nbsp;&nbsp;PARAMETERS - flow=1.5 &lt;ul/min&gt;<br>"),
        QStringLiteral("<font color=\"gray\">12:00:02</font>&nbsp;&nbsp;<font color=\"blue\">Checking flow</font><br>"),
        QStringLiteral("<font color=\"gray\">12:00:03</font>&nbsp;&nbsp;<font color=\"red\"><strong>check flow &amp; "
                       "valve</strong></font><br>"),
        QStringLiteral("<font color=\"gray\">12:00:04</font>&nbsp;&nbsp;Idle<br>"),
        QStringLiteral("</body></html>"),
    });
    EXPECT_EQ(crlf(buildCommandLogPage("R1", "/data/R1/commandLog.txt", log)), expected);
}

// The text after the tag is trimmed. A number is rounded down and gets " bar": 250.7 gives 250,
// 99.999 gives 99, -0.5 gives -1 and 1e2 gives 100. Anything else is shown escaped without a unit,
// so " 12 bar" stays "12 bar" and an empty value stays empty.
TEST(CommandLogPage, TargetPressureValues)
{
    struct Case {
        const char *afterTag;
        const char *shown;
    } cases[] = {
        {" 250.7", "250 bar"}, {" n/a", "n/a"},       {"  99.999  ", "99 bar"}, {" -0.5", "-1 bar"},
        {" 1e2", "100 bar"},   {" 12 bar", "12 bar"}, {" <5>", "&lt;5&gt;"},    {"", ""},
    };
    for (const Case &c : cases) {
        const QStringList page =
            buildCommandLogPage("R1", "/data/R1/commandLog.txt",
                                {QStringLiteral("t\t[Prepare gradient] target pressure:") + QLatin1String(c.afterTag)});
        // With a single highlight line it is page[2] and carries the section's "<hr>".
        EXPECT_EQ(page[2],
                  QStringLiteral("<hr><span style=\"color:gray\">t</span>&nbsp;&nbsp;<span style=\"color:blue\"> "
                                 "Target pressure: </span><span style=\"color:black\">") +
                      QLatin1String(c.shown) + QLatin1String("</span><br>"))
            << c.afterTag;
    }
}

// "OUTPUT - " lines form a "Script output Window" section with the tag cut but its blank kept. The
// air-and-leaks text is red and bold, and other output is blue. Once script output exists the
// Command Log lines are not coloured at all: "Checking flow" at t4, blue in the word rules test,
// stays bare here.
TEST(CommandLogPage, ScriptOutputIsColouredAndLeavesTheCommandLogBare)
{
    const QStringList log{
        QStringLiteral("t1\tOUTPUT - Test for air and leaks"),
        QStringLiteral("t2\tOUTPUT - all fine"),
        QStringLiteral("t3\terror in pump"),
        QStringLiteral("t4\tChecking flow"),
    };
    const QStringList page = buildCommandLogPage("R1", "/data/R1/commandLog.txt", log);
    const QByteArray expected = crlf({
        kHead,
        kSource,
        QStringLiteral("<hr><strong>Script output Window:</strong><br>"),
        QStringLiteral(
            "<span style=\"color:gray\">t1</span>&nbsp;&nbsp;<span style=\"color:red\"><strong> Test for air "
            "and leaks</strong></span><br>"),
        QStringLiteral(
            "<span style=\"color:gray\">t2</span>&nbsp;&nbsp;<span style=\"color:blue\"> all fine</span><br>"),
        QStringLiteral("<hr><strong>Command Log:</strong><br>"),
        QStringLiteral("<font color=\"gray\">t1</font>&nbsp;&nbsp;OUTPUT - Test for air and leaks<br>"),
        QStringLiteral("<font color=\"gray\">t2</font>&nbsp;&nbsp;OUTPUT - all fine<br>"),
        QStringLiteral("<font color=\"gray\">t3</font>&nbsp;&nbsp;error in pump<br>"),
        QStringLiteral("<font color=\"gray\">t4</font>&nbsp;&nbsp;Checking flow<br>"),
        QStringLiteral("</body></html>"),
    });
    EXPECT_EQ(crlf(page), expected);
}

// page[3] is the line after the "Command Log:" header, since none of these texts makes a highlight
// section.
TEST(CommandLogPage, WordRulesOfTheCommandLog)
{
    struct Case {
        const char *text;
        const char *shown;
    } cases[] = {
        {"Checking flow", "<font color=\"blue\">Checking flow</font>"},
        {"check flow", "<font color=\"red\"><strong>check flow</strong></font>"},
        {"check", "check"}, // "check " needs its blank
        {"Pump FAILED", "<font color=\"red\"><strong>Pump FAILED</strong></font>"},
        {"Leak test passed", "<font color=\"blue\">Leak test passed</font>"},
        {"Calibration error", "<font color=\"red\"><strong>Calibration error</strong></font>"},
        {"test for air and leaks", "test for air and leaks"}, // a script-output word only
        {"pass", "pass"},
    };
    for (const Case &c : cases) {
        const QStringList page =
            buildCommandLogPage("R1", "/x/commandLog.txt", {QLatin1String("t\t") + QLatin1String(c.text)});
        EXPECT_EQ(page[3], QLatin1String("<font color=\"gray\">t</font>&nbsp;&nbsp;") + QLatin1String(c.shown) +
                               QLatin1String("<br>"))
            << c.text;
    }
}

// The tag is found after the second tab, and the shown value is what remains when the cut starts
// at the first tab: "S - x=1".
TEST(CommandLogPage, TagAfterASecondTabIsCutFromTheFirstTab)
{
    const QStringList page =
        buildCommandLogPage("R1", "/x/commandLog.txt", {QStringLiteral("t\tab\tPARAMETERS - x=1")});
    EXPECT_EQ(page[2], QStringLiteral("<span style=\"color:gray\">t</span>&nbsp;&nbsp;<span style=\"color:blue\"> "
                                      "Parameters: </span><span style=\"color:green\">S - x=1</span><br>"));
}

// With no tab in any line neither section appears, not even the "Command Log:" header.
TEST(CommandLogPage, LinesWithoutTabGiveTitleAndSourceOnly)
{
    const QStringList page = buildCommandLogPage("R1", "/data/R1/commandLog.txt", {"one", "two"});
    EXPECT_EQ(crlf(page), crlf({kHead, kSource, QStringLiteral("</body></html>")}));
}

// Up to 10020 lines are all shown: 3 header lines, 10020 log lines and the closing line. At 10021
// the page keeps the last 10000, so 21 lines are skipped, one notice line is added and the first
// shown line is s22.
TEST(CommandLogPage, LongLogShowsItsLastTenThousandLines)
{
    for (int count : {10020, 10021}) {
        QStringList log;
        for (int i = 1; i <= count; ++i)
            log << QStringLiteral("s%1\tline %1").arg(i);
        const QStringList page = buildCommandLogPage("R1", "/x/commandLog.txt", log);
        // ASSERT stops this case if the header is misplaced, before the later lines are compared.
        ASSERT_EQ(page[2], QStringLiteral("<hr><strong>Command Log:</strong><br>"));
        if (count == 10020) {
            EXPECT_EQ(page[3], QStringLiteral("<font color=\"gray\">s1</font>&nbsp;&nbsp;line 1<br>"));
            EXPECT_EQ(page.size(), 3 + 10020 + 1);
        } else {
            EXPECT_EQ(page[3], QStringLiteral("<strong>...Skipped the first 21 lines!</strong><br>"));
            EXPECT_EQ(page[4], QStringLiteral("<font color=\"gray\">s22</font>&nbsp;&nbsp;line 22<br>"));
            EXPECT_EQ(page.size(), 4 + 10000 + 1);
        }
        EXPECT_EQ(page.last(), QStringLiteral("</body></html>"));
    }
}

// The run holds CommandLog.txt with a capital C, yet the page is saved as commandLog.html in the
// temp folder and its source line names commandLog.txt. The same path is written and opened, and
// two status texts frame the opening. The busy state is entered once and left again.
TEST(CommandLogCommand, WritesOpensAndReports)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("data/R1");
    test::writeFile(run, "CommandLog.txt", "a\tb & c\n");
    viewCommandLog(rec.env, run);
    const QString page = rec.tempFolder() + "/commandLog.html";
    EXPECT_EQ(rec.opener.opened, QStringList{page});
    EXPECT_EQ(rec.written, QStringList{page});
    EXPECT_EQ(rec.ports.status, (QStringList{"Trying to open 'commandLog.html' in default web browser, please wait...",
                                             "Log file 'commandLog.html' opened in default web browser."}));
    const QByteArray bytes = test::readFile(page);
    EXPECT_TRUE(bytes.startsWith("<html><head><title>R1/commandLog.txt</title></head><body>\r\n"));
    EXPECT_TRUE(bytes.contains("<font color=\"gray\">a</font>&nbsp;&nbsp;b &amp; c<br>\r\n"));
    EXPECT_TRUE(bytes.contains(
        ("<strong><strong>Source File : " + run + "/commandLog.txt</strong></strong><br>\r\n").toLatin1()));
    EXPECT_EQ(rec.ports.busyDepth, 0);
    EXPECT_EQ(rec.ports.busyCount, 1);
}

// The four calls fail in turn: a folder without the log, an empty path, an empty log file, and an
// opener result of 5, whose text gives the page path for opening by hand. busyDepth back at 0
// shows the busy state is left on every one of these paths.
TEST(CommandLogCommand, FailuresAreStatusTexts)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("R1");
    viewCommandLog(rec.env, run);
    viewCommandLog(rec.env, QString());
    test::writeFile(run, "commandLog.txt", "");
    viewCommandLog(rec.env, run);
    test::writeFile(run, "commandLog.txt", "a\tb\r\n");
    rec.opener.result = 5;
    viewCommandLog(rec.env, run);
    EXPECT_EQ(rec.failures,
              (QStringList{"Command Log could not open! File not found!", "Command Log could not open! File not found!",
                           "Command Log could not open! File Empty!",
                           "No web browser could be started to show 'commandLog.html'. Open it yourself: " +
                               rec.tempFolder() + "/commandLog.html"}));
    EXPECT_EQ(rec.ports.busyDepth, 0);
}

// The temp folder does not exist and is not created, so saving fails with the full path and the
// opener is never called.
TEST(CommandLogCommand, PageThatCannotBeSavedIsNotOpened)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("R1");
    test::writeFile(run, "commandLog.txt", "a\tb\r\n");
    rec.env.tempFolder = rec.root.path() + "/missing/temp";
    viewCommandLog(rec.env, run);
    EXPECT_EQ(rec.failures, QStringList{"Could not save: " + rec.env.tempFolder + "/commandLog.html"});
    EXPECT_TRUE(rec.opener.opened.isEmpty());
}

// Accepted: surrounding blanks, a sign, a dot at either end and an exponent with or without sign.
// Rejected: empty text, a comma as decimal mark, an exponent without digits or mantissa, a lone
// dot and a trailing unit.
TEST(IsFloat, FollowsTheProgramNumberFormat)
{
    for (const char *yes : {"1", " 2.5 ", "-3", "+4.", ".5", "1e3", "1E-3"})
        EXPECT_TRUE(IsFloat(QLatin1String(yes))) << yes;
    for (const char *no : {"", "n/a", "1,5", "1e", "e3", ".", "12 bar"})
        EXPECT_FALSE(IsFloat(QLatin1String(no))) << no;
}

// Every job of the log has its anchor, numbered as the activity list numbers the jobs: a
// line starting two jobs carries two, and a job on a line the page leaves out (no tab, or
// among the skipped first lines) is anchored on the next line shown.
TEST(CommandLogPage, EveryJobHasItsAnchor)
{
    // The third line has no tab, so its job 'NoTab' has no line of its own on the page.
    QStringList lines{"2026-01-01 10:00:00.100\tStarting job 'Equilibrate' of method M",
                      "2026-01-01 10:00:05.000\tStarting job 'Wash' 'Prime' in parallel",
                      "2026-01-01 10:00:06.000 Starting job 'NoTab' here", "2026-01-01 10:00:07.000\tIdle"};
    // The fourth argument turns job anchors on.
    const QStringList page = buildCommandLogPage("R1", "/data/R1/commandLog.txt", lines, true);
    const QString text = page.join('\n');
    // Jobs 0 to 3 each get exactly one anchor, none lost or doubled.
    for (int job = 0; job < 4; ++job)
        EXPECT_EQ(text.count(QStringLiteral("<a id=\"job-%1\"></a>").arg(job)), 1) << job;
    // The second line starts two jobs and so carries job-1 and job-2 in order before its time.
    EXPECT_TRUE(text.contains("<a id=\"job-1\"></a><a id=\"job-2\"></a><font color=\"gray\">2026-01-01 10:00:05.000"));
    // job-3 from the tabless line lands on the 10:00:07 Idle line, the next one shown.
    EXPECT_TRUE(text.contains("<a id=\"job-3\"></a><font color=\"gray\">2026-01-01 10:00:07.000"));

    // A log past the page's window: the jobs of the skipped lines land on the first line shown.
    QStringList longLog{"2026-01-01 10:00:00.000\tStarting job 'First' of method M"};
    // 1 + 10029 + 1 = 10031 lines, so 31 are skipped and job-0 from the first line moves to the
    // first line shown, right after the skip notice.
    for (int i = 1; i < 10030; ++i)
        longLog << QStringLiteral("2026-01-01 10:00:00.000\tline %1").arg(i);
    longLog << "2026-01-01 11:00:00.000\tStarting job 'Last' of method M";
    const QString longText = buildCommandLogPage("R1", "/data/R1/commandLog.txt", longLog, true).join('\n');
    EXPECT_TRUE(longText.contains("lines!</strong><br>\n<a id=\"job-0\"></a><font color=\"gray\">"));
    EXPECT_TRUE(longText.contains("<a id=\"job-1\"></a><font color=\"gray\">2026-01-01 11:00:00.000"));

    // A log that does not begin as a job log has no jobs, as the activity reader sees it.
    EXPECT_FALSE(buildCommandLogPage("R1", "x", {"10:00:00\tIdle", "10:00:01\tStarting job 'J' x"}, true)
                     .join('\n')
                     .contains("job-"));
    // Without anchors the page is the one it always was.
    EXPECT_FALSE(buildCommandLogPage("R1", "/data/R1/commandLog.txt", lines).join('\n').contains("<a id="));
}
