/*
 * Checks the text reports built from run folders: the summary line each command log yields, the
 * summary report file with its instrument, sorting and opening, and the flush-air report written
 * into each flush run folder. Each case builds folders under a fresh RecordedEnvironment. It then
 * reads back what was written or opened, and what was shown as status, failure or message.
 */
#include "testfiles.h"
#include "views/textreports.h"
#include "viewstestsupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

using namespace runscope;

namespace {

// Builds a command log whose first line holds the start stamp. With a last stamp it adds a middle
// line and an end line, so the summary spans first to last; with null it has one line and spans
// zero minutes.
QByteArray commandLog(const char *first, const char *last)
{
    QByteArray log = QByteArray(first) + "\tStart method\r\n";
    if (last)
        log += QByteArray("2026-01-01 11:00:00\tmiddle\r\n") + last + "\tEnd\r\n";
    return log;
}

// Writes the log into a new run folder and returns the first summary line, or an empty string when
// SummarizeRun adds none.
QString summaryOf(test::RecordedEnvironment &rec, const QString &relative, const QByteArray &log)
{
    const QString run = rec.folder(relative);
    test::writeFile(run, "CommandLog.txt", log);
    QStringList lines;
    SummarizeRun(run, lines);
    return lines.value(0);
}

} // namespace

TEST(SummaryReport, MinutesBetweenFirstAndLastStamp)
{
    // Partial minutes are dropped, so 10:00:00 to 10:47:59 still counts 47. A span over a day
    // boundary counts only what is left after whole days: 10:00 to 11:10 on the next day gives 70,
    // and 23:50 to 00:05:30 gives 15.
    struct Case {
        const char *first;
        const char *last;
        const char *startAndMinutes;
    } cases[] = {
        {"2026-01-01 10:00:00", "2026-01-01 10:47:00", "2026-01-01 10:00:00\t47"},
        {"2026-01-01 10:00:00", "2026-01-01 10:47:59", "2026-01-01 10:00:00\t47"},
        {"2026-01-01 10:00:00", "2026-01-02 11:10:00", "2026-01-01 10:00:00\t70"},
        {"2026-01-01 23:50:00", "2026-01-02 00:05:30", "2026-01-01 23:50:00\t15"},
        {"2026-03-29 01:30:00", "2026-03-29 03:30:00", "2026-03-29 01:30:00\t120"},
        {"2026-01-01 10:00:00", nullptr, "2026-01-01 10:00:00\t0"},
    };
    for (const Case &c : cases) {
        test::RecordedEnvironment rec;
        const QByteArray log = commandLog(c.first, c.last);
        // Every line ends with the type and, as the name, the last path segment: here Method and
        // R1.
        EXPECT_EQ(summaryOf(rec, "logs/R1", log), QLatin1String(c.startAndMinutes) + QLatin1String("\tMethod\tR1"))
            << c.first;
    }
}

TEST(SummaryReport, ShortFirstLineGivesQuestionMarks)
{
    test::RecordedEnvironment rec;
    // A first line without a tab yields question marks for start and minutes, while an empty log
    // yields no line at all.
    EXPECT_EQ(summaryOf(rec, "R1", "2026-01-01 10:00:00\r\n2026-01-01 10:09:00 x\r\n"),
              QStringLiteral("?\t?\tMethod\tR1"));
    EXPECT_EQ(summaryOf(rec, "R2", ""), QString());
}

TEST(SummaryReport, NamesAreCutForMethodsAndScripts)
{
    test::RecordedEnvironment rec;
    const QByteArray log = "2026-01-01 10:00:00\tx\r\n";
    // A method folder loses its first 19 characters, the stamp prefix and its underscore, leaving
    // GradientAB.
    EXPECT_EQ(summaryOf(rec, "d/2026-01-01_10-00-0_GradientAB", log).section('\t', 2),
              QStringLiteral("Method\tGradientAB"));
    // Under a folder named maintenanceLog the run counts as a script and loses its last 19
    // characters instead.
    EXPECT_EQ(summaryOf(rec, "d/maintenanceLog/FlushA_2026-01-01_10-00-0", log).section('\t', 2),
              QStringLiteral("Script\tFlushA"));
    // A script name of exactly 19 characters is kept whole.
    EXPECT_EQ(summaryOf(rec, "d/maintenanceLog/Exactly19Characters", log).section('\t', 2),
              QStringLiteral("Script\tExactly19Characters"));
    // The parent check is case-sensitive: MaintenanceLog makes this a method, which loses its
    // first 19 characters and keeps only the underscore.
    EXPECT_EQ(summaryOf(rec, "d/MaintenanceLog/Exactly20Characters_", log).section('\t', 2),
              QStringLiteral("Method\t_"));
}

TEST(SummaryReport, InstrumentFromTheFirstRunFolder)
{
    struct Case {
        const char *folder;
        const char *instrument;
    } cases[] = {
        {"/logs/7123/systemLog", "7123"},
        {"/logs/7123/maintenanceLog/Flush1", "7123"},
        {"/logs/7123/admin/a/b/Run", "7123"},
        {"/data/R1", ""},
        {"/admin/Run", ""},
    };
    // The instrument is the path segment right after logs. A path without a logs segment gives an
    // empty instrument, even when it holds admin.
    for (const Case &c : cases)
        EXPECT_EQ(summaryInstrument(QLatin1String(c.folder)), QLatin1String(c.instrument)) << c.folder;
    // The report path joins the program folder with SummaryReport_ and the instrument, without
    // doubling the folder's trailing slash.
    EXPECT_EQ(summaryReportPath("/tools/app/", "7123"), QStringLiteral("/tools/app/SummaryReport_7123.txt"));
}

TEST(SummaryReport, ReportIsSortedWrittenAndOpened)
{
    test::RecordedEnvironment rec;
    const QString program = rec.folder("app");
    const QString a = rec.folder("logs/7123/systemLog");
    const QString b = rec.folder("logs/7123/other");
    const QString none = rec.folder("logs/7123/empty");
    // The log file name is matched regardless of case, and the folder with no log adds no line.
    test::writeFile(a, "commandlog.txt", "2026-02-01 08:00:00\ta\r\n2026-02-01 08:30:00\tb\r\n");
    test::writeFile(b, "CommandLog.txt", "2026-01-01 08:00:00\ta\r\n");
    createSummaryReport(rec.env, program, {a, b, none});
    const QString report = program + "/SummaryReport_7123.txt";
    // The instrument comes from the first folder, and rows are sorted by start, so other comes
    // first although it is listed second.
    EXPECT_EQ(test::readFile(report), QByteArray("Instrument:\t7123\r\n"
                                                 "Start date\tMinutes\tType\tMethod name\r\n"
                                                 "2026-01-01 08:00:00\t0\tMethod\tother\r\n"
                                                 "2026-02-01 08:00:00\t30\tMethod\tsystemLog\r\n"));
    EXPECT_EQ(rec.opener.opened, QStringList{report});
    // Status shows the creation, then the attempt to open and its success.
    EXPECT_EQ(rec.ports.status, (QStringList{"Summary report created : " + report,
                                             "Trying to open '" + report + "' in default editor, please wait...",
                                             "Text report '" + report + "' opened in default editor."}));
}

TEST(SummaryReport, NoLinesStillTriesToOpenTheOlderReport)
{
    test::RecordedEnvironment rec;
    const QString program = rec.folder("app");
    // The opener is set to fail, so the editor failure follows the one for the empty report.
    rec.opener.result = 2;
    createSummaryReport(rec.env, program, {rec.folder("data/R1")});
    const QString report = program + "/SummaryReport_.txt";
    EXPECT_EQ(rec.failures,
              (QStringList{"No report created !",
                           "No editor could be started to show 'SummaryReport_.txt'. Open it yourself: " + report}));
    // Even with no lines the command still tries to open the report path, which was never written.
    EXPECT_EQ(rec.opener.opened, QStringList{report});
    EXPECT_FALSE(QFileInfo::exists(report));
}

TEST(SummaryReport, InvalidStampStopsTheCommand)
{
    test::RecordedEnvironment rec;
    const QString program = rec.folder("app");
    const QString run = rec.folder("data/R1");
    test::writeFile(run, "CommandLog.txt", "2026-13-01 10:00:00\tx\r\n");
    createSummaryReport(rec.env, program, {run});
    // An impossible month is put to the user as a message and ends the command before anything is
    // written or opened.
    EXPECT_EQ(rec.ports.asked, QStringList{"'2026-13-01 10:00:00' is not a valid date and time"});
    EXPECT_TRUE(rec.opener.opened.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(program + "/SummaryReport_.txt"));
}

TEST(FlushAirReport, PumpLinesBetweenStartAndStop)
{
    test::RecordedEnvironment rec;
    const QString run = rec.folder("data/Flush3");
    // Only lines between the start and stop markers count, and the markers match regardless of
    // case. The expected rows also fix what the scanner makes of lines without a closing bracket
    // or with text before the pump name.
    test::writeFile(run, "CommandLog.txt",
                    "2026-01-01 09:59:00 Pump B [x]: 1.0 bar outside\r\n"
                    "2026-01-01 10:00:00\tProcedure 'Flush Air' started\r\n"
                    "2026-01-01 10:00:00\tPump A [bar]: 12.5 (avg)\r\n"
                    "2026-01-01 10:00:01 Pump B [ul/min]: 3.25 mbar\r\n"
                    "Pump S [x no close bracket (y)\r\n"
                    "x]: Pump A [PA 1.0\r\n"
                    "2026-01-01 10:05:00\tProcedure 'flush air' stopped\r\n"
                    "2026-01-01 10:06:00 Pump A [y]: 9.9 bar\r\n");
    QStringList lines;
    ScanFlushAir(run, lines);
    EXPECT_EQ(lines, (QStringList{"2026-01-01 10:00:00\tPump A\tbar\t 12", "2026-01-01 10:00:01 Pump B\tul/min\t 3.25 ",
                                  "Pump S\tul/min\t 3.25 ", "x]: Pump A\t\t Pump A [PA"}));

    QStringList other;
    const QString plain = rec.folder("data/Run3");
    test::writeFile(plain, "CommandLog.txt", "'flush air' started\r\nPump A [a]: 1 bar\r\n");
    // A folder whose path lacks flush yields no rows, even with a flush-air section.
    ScanFlushAir(plain, other);
    EXPECT_TRUE(other.isEmpty());
}

TEST(FlushAirReport, WrittenIntoEachFlushRunFolderAndTheStatusTellsTheWhole)
{
    // Run folders under data/: the command log each holds.
    const struct {
        const char *run;
        const char *commandLog;
    } runs[] = {
        {"FLUSH1", "'flush air' started\r\n10:00 Pump A [a]: 1.5 bar\r\n"},
        {"Flush2", "'Flush Air' started\r\n11:00 Pump B [b]: 2.25 bar\r\n"},
        {"Run3", "'flush air' started\r\nPump A [a]: 1 bar\r\n"},           // no "flush" in its path
        {"Flush4", "10:00 Pump A [a]: 1.5 bar\r\n"},                        // no flush-air section
        {"Flush5", "'flush air' started\r\n12:00 Pump S [s]: 3.0 bar\r\n"}, // report cannot be written
    };
    // Expected report contents for the two runs that get one; every other run must have no report
    // file.
    const std::map<QString, QByteArray> reports{{"FLUSH1", "10:00 Pump A\ta\t 1.5\r\n"},
                                                {"Flush2", "11:00 Pump B\tb\t 2.25\r\n"}};
    // In the expected texts "<run>" stands for the path of that run's report.
    struct Case {
        const char *what;
        QStringList runs;     // in tree order
        QStringList written;  // runs whose report is written, in order
        QStringList status;   // every status text shown
        QStringList failures; // the failure statuses among them (runscope-cli prints these)
        QStringList messages;
    } cases[] = {
        {"no run with flush-air lines", {"Run3", "Flush4"}, {}, {"No report created !"}, {"No report created !"}, {}},
        {"one with, then one without", {"FLUSH1", "Run3"}, {"FLUSH1"}, {"Flushair report created : <FLUSH1>"}, {}, {}},
        {"one without, then one with",
         {"Flush4", "FLUSH1"},
         {"FLUSH1"},
         {"Flushair report created : <FLUSH1>"},
         {},
         {}},
        {"two with",
         {"FLUSH1", "Run3", "Flush2", "Flush4"},
         {"FLUSH1", "Flush2"},
         {"Flushair report created : <Flush2>"},
         {},
         {}},
        // a report that cannot be written stops the command with its message
        {"written, then one that cannot be written",
         {"FLUSH1", "Flush5", "Flush2"},
         {"FLUSH1"},
         {"Flushair report created : <FLUSH1>"},
         {},
         {"Cannot create file \"<Flush5>\"."}},
        {"only one, that cannot be written",
         {"Run3", "Flush5", "FLUSH1"},
         {},
         {},
         {},
         {"Cannot create file \"<Flush5>\"."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordedEnvironment rec;
        auto folder = [&rec](const QString &run) { return rec.root.path() + "/data/" + run; };
        auto report = [&folder](const QString &run) { return folder(run) + "/Flushair report.txt"; };
        for (const auto &r : runs)
            test::writeFile(rec.folder("data/" + QLatin1String(r.run)), "commandLog.txt", r.commandLog);
        // A directory at Flush5's report path makes creating that file fail.
        QDir().mkpath(report("Flush5"));
        QStringList folders;
        for (const QString &run : c.runs)
            folders << folder(run);

        createFlushAirReport(rec.env, folders);

        QStringList written;
        for (const QString &run : c.written) {
            written << report(run);
            EXPECT_EQ(test::readFile(report(run)), reports.at(run)) << run.toStdString();
        }
        // Only the listed runs are written, in tree order.
        EXPECT_EQ(rec.written, written);
        for (const auto &r : runs)
            EXPECT_EQ(QFileInfo(report(QLatin1String(r.run))).isFile(), c.written.contains(QLatin1String(r.run)))
                << r.run;
        auto withPaths = [&](QStringList texts) {
            for (const auto &r : runs)
                texts.replaceInStrings("<" + QLatin1String(r.run) + ">", report(QLatin1String(r.run)));
            return texts;
        };
        // Status shows only the last report created. A failed write ends the command with its
        // message, so later runs, such as FLUSH1 in the last case, get no report, and no No report
        // created failure is added.
        EXPECT_EQ(rec.ports.status, withPaths(c.status));
        EXPECT_EQ(rec.failures, withPaths(c.failures));
        EXPECT_EQ(rec.ports.asked, withPaths(c.messages));
    }
}
