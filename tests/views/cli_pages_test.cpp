// runscope-cli page and report, run as a separate process on real folders.
#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Result of one CLI run: exitCode stays -1 until runCli copies the process's code, and lines holds
// standard output only.
struct CliRun {
    int exitCode = -1;
    QStringList lines;
};

// Starts runscope-cli from the test binary folder and decodes its output with the local 8-bit
// codec. The output is split on '\n' with empty parts skipped, so a trailing newline adds no empty
// entry and a '\r' before it would stay in the line.
CliRun runCli(const QStringList &args)
{
    QProcess process;
    process.start(runscope::test::binDir() + "/runscope-cli", args);
    // The wait is 30000 ms; EXPECT_TRUE only records a timeout, so the test goes on and reads
    // whatever output exists.
    EXPECT_TRUE(process.waitForFinished(30000));
    CliRun run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

// On success the CLI prints only the path of the page it wrote, and the '&' from the log reaches
// the page escaped, ending in "<br>" and CRLF. A missing log prints the failure text, while a
// missing --out and an unknown page kind both end with exit code 2.
TEST(CliPages, CommandLogPageAndItsFailures)
{
    QTemporaryDir root;
    const QString run = root.path() + "/runs/R1";
    const QString out = root.path() + "/out";
    runscope::test::writeFile(run, "commandLog.txt", "t\tx & y\n");
    const CliRun ok = runCli({"page", "commandlog", run, "--out", out});
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.lines, QStringList{out + "/commandLog.html"});
    EXPECT_TRUE(runscope::test::readFile(out + "/commandLog.html").contains("x &amp; y<br>\r\n"));

    const CliRun missing = runCli({"page", "commandlog", root.path() + "/none", "--out", out});
    EXPECT_EQ(missing.lines, QStringList{"Command Log could not open! File not found!"});
    EXPECT_EQ(runCli({"page", "commandlog", run}).exitCode, 2);
    EXPECT_EQ(runCli({"page", "nothing", run, "--out", out}).exitCode, 2);
}

// Four copies sit in a cust2345 run folder. With --latest3 the output lists error.log.2, then
// error.log.10, then the current error.log, and error.log.1 is left out. A folder that does not
// exist prints the no-logs text instead of paths.
TEST(CliPages, ErrorLogsLatestThreeInOpeningOrder)
{
    QTemporaryDir root;
    const QString run = root.path() + "/cust2345/R1";
    const QString out = root.path() + "/out";
    for (const char *name : {"error.log", "error.log.1", "error.log.2", "error.log.10"})
        runscope::test::writeFile(run, name, "line\r\n");
    const CliRun latest = runCli({"page", "errorlogs", run, "--out", out, "--latest3", "--expert"});
    EXPECT_EQ(latest.lines, (QStringList{out + "/error.log.2.html", out + "/error.log.10.html", out + "/error.log.html"}));
    const CliRun plain = runCli({"page", "errorlogs", root.path() + "/empty", "--out", out});
    EXPECT_EQ(plain.lines, QStringList{"No log files opened in default web browser!"});
}

// method.xml sits in runs, one level above the empty run folder R1. The CLI prints the copy it
// made and then its rendered HTML. With no device XML the config page prints only a text, and a
// stylesheet folder that does not exist gives the no-formatter text.
TEST(CliPages, MethodAndConfigPrintTheCopyThenTheRenderedPage)
{
    QTemporaryDir root;
    const QString run = root.path() + "/runs/R1";
    QDir().mkpath(run);
    const QString out = root.path() + "/out";
    runscope::test::writeFile(root.path() + "/runs", "method.xml", "<batch>\n<a>1</a>\n</batch>\n");
    const CliRun method = runCli({"page", "method", run, "--out", out, "--stylesheets", runscope::test::binDir()});
    EXPECT_EQ(method.lines, (QStringList{out + "/method.xml", out + "/method.xml.html"}));
    const CliRun config = runCli({"page", "config", run, "--out", out, "--stylesheets", runscope::test::binDir()});
    EXPECT_EQ(config.lines, QStringList{"No XML data found for Device!"});
    const CliRun noSheets = runCli({"page", "method", run, "--out", out, "--stylesheets", root.path() + "/none"});
    EXPECT_EQ(noSheets.lines, QStringList{"No XSL formatter found for method.xml"});
}

// Both folders lie under logs/7123, which names the report file and fills its Instrument line. The
// Flush1 log has no tab-separated date, so its row shows "?" for start and minutes. The systemLog
// log runs from 10:00 to 10:12 and gives 12 minutes. Flush1's row comes first although its folder
// is passed second.
TEST(CliReports, SummaryAndFlushAir)
{
    QTemporaryDir root;
    const QString a = root.path() + "/logs/7123/systemLog";
    const QString flush = root.path() + "/logs/7123/maintenanceLog/Flush1";
    const QString program = root.path() + "/app";
    runscope::test::writeFile(a, "CommandLog.txt", "2026-01-01 10:00:00\tstart\r\n2026-01-01 10:12:00\tend\r\n");
    runscope::test::writeFile(flush, "CommandLog.txt", "'Flush Air' started\r\n10:00 Pump S [s]: 2.0 bar\r\n");
    const CliRun summary = runCli({"report", "summary", a, flush, "--program-dir", program});
    EXPECT_EQ(summary.lines, QStringList{program + "/SummaryReport_7123.txt"});
    EXPECT_EQ(runscope::test::readFile(program + "/SummaryReport_7123.txt"),
              QByteArray("Instrument:\t7123\r\nStart date\tMinutes\tType\tMethod name\r\n"
                         "?\t?\tScript\tFlush1\r\n2026-01-01 10:00:00\t12\tMethod\tsystemLog\r\n"));
    // flushair prints "No report created !" and then the path of the report it wrote inside the
    // Flush1 folder.
    const CliRun air = runCli({"report", "flushair", a, flush});
    EXPECT_EQ(air.lines, (QStringList{"No report created !", flush + "/Flushair report.txt"}));
    // With no instrument folder the report name becomes SummaryReport_.txt. The program folder
    // ending in 2 is not created by the test, and the open failure is printed after the no-report
    // line.
    const CliRun bad = runCli({"report", "summary", root.path() + "/none", "--program-dir", program + "2"});
    EXPECT_EQ(bad.lines, (QStringList{"No report created !",
                                      "Error opening '" + program + "2/SummaryReport_.txt' using ShellExecute: Code: 2"}));
}
