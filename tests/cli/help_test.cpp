// runscope-cli --help, help COMMAND, COMMAND --help and --version: printed to stdout with
// exit code 0; the manual page is made from the same texts.
#include "clirun.h"

#include <gtest/gtest.h>

using namespace runscope::test;

namespace {

const char *const kCommands[] = {"load", "open", "page", "report", "render", "interact", "remote", "compare"};

TEST(CliHelp, VersionIsTheProgramVersion)
{
    for (const char *flag : {"--version", "-V"}) {
        const CliResult r = runCli({flag});
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, QByteArray("runscope-cli " RUNSCOPE_VERSION "\n"));
    }
}

TEST(CliHelp, GeneralHelpNamesEveryCommandAndTheExitCodes)
{
    const CliResult r = runCli({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty());
    const QString text = QString::fromLocal8Bit(r.out);
    for (const char *command : kCommands)
        EXPECT_TRUE(text.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command)))) << command;
    for (const char *exit : {"  0  done", "  1  the program's own error", "  2  usage error"})
        EXPECT_TRUE(text.contains(QLatin1String(exit))) << exit;
    EXPECT_EQ(runCli({"help"}).out, r.out);
    EXPECT_EQ(runCli({"-h"}).out, r.out);
}

// "help COMMAND" and "COMMAND --help" print the same: the command's usage and what it does.
TEST(CliHelp, EachCommandHasItsHelpBothWays)
{
    for (const char *command : kCommands) {
        SCOPED_TRACE(command);
        const CliResult help = runCli({"help", command});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith(QByteArray("Usage:\n  runscope-cli ") + command + ' ')) << help.out.constData();
        EXPECT_GT(help.out.count('\n'), 3); // a description beyond the usage line
        const CliResult flag = runCli({command, "--help"});
        EXPECT_EQ(flag.exitCode, 0);
        EXPECT_EQ(flag.out, help.out);
    }
    // The remote usage runs over two lines; both belong to it.
    EXPECT_TRUE(runCli({"help", "remote"}).out.contains("--known-hosts FILE"));
    // After other arguments too, and before a missing one is noticed.
    EXPECT_EQ(runCli({"page", "method", "--help"}).exitCode, 0);
}

TEST(CliHelp, HelpForAnUnknownCommandIsAUsageError)
{
    for (const QStringList &args : {QStringList{"help", "nosuch"}, QStringList{"help", "load", "open"}}) {
        const CliResult r = runCli(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("runscope-cli: ")) << r.err.constData();
    }
}

} // namespace
