/*
 * Checks the page command rules: which commands are enabled for the current active run and tree,
 * which menus the page modes show, and which files the commands write. A Fixture builds
 * PageCommands over a recorded environment and feeds it lambdas that read the fixture's fields at
 * each call. A test can therefore change f.active, f.listed or f.hasNodes after construction, and
 * the same commands object sees the change.
 */
#include "testfiles.h"
#include "views/pagecommands.h"
#include "viewstestsupport.h"

#include <gtest/gtest.h>

using namespace runscope;

namespace {

struct Fixture {
    test::RecordedEnvironment rec;
    QString active;
    QStringList listed;
    bool hasNodes = false;

    // The lambdas capture this, so the Fixture must stay in place and outlive every PageCommands
    // it makes.
    PageCommands make(PageModes modes, StyleSheetPaths sheets = {})
    {
        PageSources sources;
        sources.activeRunFolder = [this] { return active; };
        sources.listedRunFolders = [this] { return listed; };
        sources.treeHasNodes = [this] { return hasNodes; };
        return PageCommands(rec.env, sources, modes, rec.folder("app"), sheets);
    }
};

} // namespace

TEST(PageCommands, EnabledRulesFollowTheActiveRunAndItsFiles)
{
    Fixture f;
    PageCommands commands = f.make({}, {"/t/vireolc-batch.xsl", ""});
    EXPECT_FALSE(commands.ViewCommands1Update());
    EXPECT_FALSE(commands.ViewErrorLogs1Update());
    EXPECT_FALSE(commands.ViewLast3ErrorLogs1Update());
    EXPECT_FALSE(commands.ViewMethodParametersUpdate());
    EXPECT_FALSE(commands.ViewDeviceConfiguration1Update());

    // An active run folder alone enables nothing; the view commands turn on only once a command
    // log exists, here written with an upper-case name.
    f.active = f.rec.folder("runs/R1");
    EXPECT_FALSE(commands.ViewCommands1Update());
    test::writeFile(f.active, "COMMANDLOG.TXT", "a\tb\r\n");
    EXPECT_TRUE(commands.ViewCommands1Update());
    EXPECT_TRUE(commands.ViewErrorLogs1Update());
    EXPECT_TRUE(commands.ViewLast3ErrorLogs1Update());
    EXPECT_TRUE(commands.ViewMethodParametersUpdate());
    EXPECT_FALSE(commands.ViewDeviceConfiguration1Update()); // no style-sheet copy

    // The report commands follow treeHasNodes, not the active run.
    EXPECT_FALSE(commands.CreateSummeryReport1Update());
    EXPECT_FALSE(commands.CreateFlushAirReport1Update());
    f.hasNodes = true;
    EXPECT_TRUE(commands.CreateSummeryReport1Update());
    EXPECT_TRUE(commands.CreateFlushAirReport1Update());
}

TEST(PageCommands, VisibilityFollowsTheModes)
{
    Fixture f;
    const PageCommands plain = f.make({});
    EXPECT_FALSE(plain.errorLogMenuVisible());
    EXPECT_FALSE(plain.summaryReportVisible());
    EXPECT_FALSE(plain.automationMenuVisible());
    const PageCommands debug = f.make({true, true, true});
    EXPECT_TRUE(debug.errorLogMenuVisible());
    EXPECT_TRUE(debug.summaryReportVisible());
    EXPECT_TRUE(debug.automationMenuVisible());
}

TEST(PageCommands, ExecuteWorksOnTheActiveRunAndTheListedRuns)
{
    Fixture f;
    PageCommands commands = f.make({true, true, true});
    // With no active run the command gives a failure status rather than a written page.
    commands.ViewCommands1Execute();
    EXPECT_EQ(f.rec.failures, QStringList{"Command Log could not open! File not found!"});

    f.active = f.rec.folder("runs/Flush1");
    test::writeFile(f.active, "commandLog.txt", "'flush air' started\r\n2026-01-01 10:00:00 Pump A [a]: 1.5 bar\r\n");
    test::writeFile(f.active, "error.log", "boot\r\n");
    test::writeFile(f.active, "error.log.1", "old\r\n");
    commands.ViewCommands1Execute();
    commands.ViewLast3ErrorLogs1Execute();
    EXPECT_EQ(commands.errorLogFiles().size(), 2);
    f.listed = {f.active};
    commands.CreateFlushAirReport1Execute();
    commands.CreateSummeryReport1Execute();
    const QString temp = f.rec.tempFolder();
    // Pages go to the temp folder, with error.log.1 before error.log. The flush report lands in
    // the run folder, whose name holds Flush. The summary report is named with an empty instrument
    // because the run is not under logs.
    EXPECT_EQ(f.rec.written,
              (QStringList{temp + "/commandLog.html", temp + "/error.log.1.html", temp + "/error.log.html",
                           f.active + "/Flushair report.txt", f.rec.root.path() + "/app/SummaryReport_.txt"}));
}
