// runscope-cli page and report: the files written into the given folder, printed one path a
// line in opening order, with the texts the program would show instead as lines of their own.
#include "clirun.h"
#include "testfiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope::test;

namespace {

// The printed lines, expecting exit code 0.
QStringList printed(const QStringList &args)
{
    // Only stdout lines are compared; stderr is shown just when the exit code is not 0.
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return r.lines();
}

} // namespace

TEST(CliPages, CommandLogPageAndItsFailure)
{
    QTemporaryDir root;
    const QString run = root.path() + "/runs/R1";
    const QString out = root.path() + "/out";
    // A tab-separated line holding an ampersand, to see the page escape it.
    writeFile(run, "commandLog.txt", "t\tx & y\n");
    EXPECT_EQ(printed({"page", "commandlog", run, "--out", out}), QStringList{out + "/commandLog.html"});
    // In the HTML the line appears with & escaped as &amp; and ends in <br> followed by CRLF.
    EXPECT_TRUE(readFile(out + "/commandLog.html").contains("x &amp; y<br>\r\n"));

    // A run folder that does not exist prints the program's message instead of a path, still with
    // exit code 0.
    EXPECT_EQ(printed({"page", "commandlog", root.path() + "/none", "--out", out}),
              QStringList{"Command Log could not open! File not found!"});
}

TEST(CliPages, ErrorLogsLatestThreeInOpeningOrder)
{
    QTemporaryDir root;
    const QString run = root.path() + "/cust2345/R1";
    const QString out = root.path() + "/out";
    // Four error logs, of which --latest3 keeps three: error.log.1 is the one left out. The
    // expected order is .2, .10, then the plain error.log.
    for (const char *name : {"error.log", "error.log.1", "error.log.2", "error.log.10"})
        writeFile(run, name, "line\r\n");
    EXPECT_EQ(printed({"page", "errorlogs", run, "--out", out, "--latest3", "--expert"}),
              (QStringList{out + "/error.log.2.html", out + "/error.log.10.html", out + "/error.log.html"}));
    // A folder without error logs prints the message line instead of any path.
    EXPECT_EQ(printed({"page", "errorlogs", root.path() + "/empty", "--out", out}),
              QStringList{"No log files opened in default web browser!"});
}

// The XML copy first, then its HTML rendering; a missing file or style sheet prints the
// program's message instead. "OUT" in an expected line stands for the --out folder.
TEST(CliPages, MethodAndConfigPrintTheCopyThenTheRenderedPage)
{
    QTemporaryDir root;
    const QString run = root.path() + "/runs/R1";
    // The run folder is created empty; method.xml is written one level up, into runs, and the
    // method page still finds it there.
    QDir().mkpath(run);
    const QString out = root.path() + "/out";
    const QByteArray method = "<batch>\n<a>1</a>\n</batch>\n";
    writeFile(root.path() + "/runs", "method.xml", method);
    const struct {
        const char *page;
        QString styleSheets;
        QStringList expected;
    } cases[] = {
        {"method", binDir(), {"OUT/method.xml", "OUT/method.xml.html"}},
        {"config", binDir(), {"No XML data found for Device!"}},
        {"method", root.path() + "/none", {"No XSL formatter found for method.xml"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.styleSheets.toStdString());
        QStringList expected = c.expected;
        // "OUT" is replaced by the real --out folder before the lines are compared.
        expected.replaceInStrings("OUT", out);
        EXPECT_EQ(printed({"page", c.page, run, "--out", out, "--stylesheets", c.styleSheets}), expected);
    }
    // The copy keeps the method's content, and its rendering is not empty.
    EXPECT_TRUE(readFile(out + "/method.xml").contains("<a>1</a>"));
    EXPECT_FALSE(readFile(out + "/method.xml.html").isEmpty());
}

TEST(CliReports, SummaryAndFlushAir)
{
    QTemporaryDir root;
    // Two runs of instrument 7123: a system log run and a maintenance run named Flush1.
    const QString a = root.path() + "/logs/7123/systemLog";
    const QString flush = root.path() + "/logs/7123/maintenanceLog/Flush1";
    const QString program = root.path() + "/app";
    writeFile(a, "CommandLog.txt", "2026-01-01 10:00:00\tstart\r\n2026-01-01 10:12:00\tend\r\n");
    writeFile(flush, "CommandLog.txt", "'Flush Air' started\r\n10:00 Pump S [s]: 2.0 bar\r\n");
    // The report is named after the instrument number, 7123, and written into --program-dir.
    EXPECT_EQ(printed({"report", "summary", a, flush, "--program-dir", program}),
              QStringList{program + "/SummaryReport_7123.txt"});
    // The flush run has no dated start and gets "?" twice. The system log runs from 10:00:00 to
    // 10:12:00, giving 12 minutes. The Script row comes before the Method row.
    EXPECT_EQ(readFile(program + "/SummaryReport_7123.txt"),
              QByteArray("Instrument:\t7123\r\nStart date\tMinutes\tType\tMethod name\r\n"
                         "?\t?\tScript\tFlush1\r\n2026-01-01 10:00:00\t12\tMethod\tsystemLog\r\n"));
    // One final status for the runs as a whole: the report written.
    EXPECT_EQ(printed({"report", "flushair", a, flush}), (QStringList{flush + "/Flushair report.txt"}));
    EXPECT_TRUE(QFile::exists(flush + "/Flushair report.txt"));
    // Only the flush run receives the flush air report; the system log run gets none.
    EXPECT_FALSE(QFile::exists(a + "/Flushair report.txt"));
    // With no run found, the program still names an empty instrument in SummaryReport_.txt. It
    // prints that no report was created, then that no editor could start, followed by the file's
    // path.
    EXPECT_EQ(printed({"report", "summary", root.path() + "/none", "--program-dir", program + "2"}),
              (QStringList{"No report created !",
                           "No editor could be started to show 'SummaryReport_.txt'. Open it yourself: " + program +
                               "2/SummaryReport_.txt"}));
}

class CliPageUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliPageUsage, IsRefused)
{
    expectUsageError(GetParam());
}

// page needs a known page name, a run folder and --out with a folder. report needs a known report
// and a run folder, and it refuses page options such as --latest3.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPageUsage,
    ::testing::Values(UsageCase{"PageWithoutOut", {"page", "commandlog", "{dir}"}},
                      UsageCase{"OutWithoutFolder", {"page", "commandlog", "{dir}", "--out"}},
                      UsageCase{"UnknownPage", {"page", "nothing", "{dir}", "--out", "{dir}"}},
                      UsageCase{"PageWithoutRunFolder", {"page", "commandlog", "--out", "{dir}"}},
                      UsageCase{"UnknownPageOption", {"page", "commandlog", "{dir}", "--out", "{dir}", "--bogus"}},
                      UsageCase{"ReportWithoutRunFolder", {"report", "summary"}},
                      UsageCase{"UnknownReport", {"report", "nothing", "{dir}"}},
                      UsageCase{"UnknownReportOption", {"report", "flushair", "{dir}", "--latest3"}}),
    usageCaseName);
