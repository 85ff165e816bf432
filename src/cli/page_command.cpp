// runscope-cli page / report: the program's page and report commands with the temporary
// folder given on the command line. Prints every file written, and every message box or
// failure status text the program would show, one per line, in the order they happen.

#include "commands.h"

#include "app/programfiles.h"
#include "app/shellfolders.h"
#include "logdata/seams.h"
#include "views/commandlogpage.h"
#include "views/errorlogpages.h"
#include "views/pageenvironment.h"
#include "views/textreports.h"
#include "views/xmlpages.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <cstdio>

namespace runscope::cli {

namespace {

// Flushes after every line so that written files, messages and failure texts reach stdout in the
// order they happen, even through a pipe.
void printLine(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Opens nothing: a file that exists counts as opened, a missing one gives the shell's
// "file not found" (2).
class CliOpener : public Opener {
public:
    // An existing regular file returns 42. Anything else, including a folder, returns 2.
    int open(const QString &path) override { return QFileInfo(path).isFile() ? 42 : 2; }
};

// Message boxes become printed lines; these commands ask no other question.
class CliPorts : public ScriptedPorts {
public:
    // Each prompt is printed, and confirm and warnOkCancel always answer yes, so page and report
    // commands carry on past their questions.
    void message(const QString &text) override { printLine(text); }
    bool confirm(const QString &text) override
    {
        printLine(text);
        return true;
    }
    bool warnOkCancel(const QString &text) override
    {
        printLine(text);
        return true;
    }
};

// Owns the opener and ports that env points to through raw pointers. Keep a CliEnvironment in
// place while env is used: a copy's env would still point into the original.
struct CliEnvironment {
    CliOpener opener;
    CliPorts ports;
    PageEnvironment env;

    explicit CliEnvironment(const QString &tempFolder)
    {
        env.tempFolder = tempFolder;
        env.opener = &opener;
        env.ports = &ports;
        // Written files and failure texts both go through printLine, so they share one ordered
        // stream on stdout.
        env.fileWritten = [](const QString &path) { printLine(path); };
        env.failureShown = [](const QString &text) { printLine(text); };
    }
};

// Options with a value ("--out DIR") and switches; the rest are positional.
struct ParsedArgs {
    QStringList positional;
    QMap<QString, QString> values;
    QStringList switches;
    QString error;
};

// Single pass over the arguments. A value option always takes the next argument, so "--out
// --expert" sets --out to "--expert". A repeated value option keeps its last value. Any other "--"
// word is an error, and the first error ends the scan with error set. Everything else is
// positional, in order.
ParsedArgs parseArgs(const QStringList &args, const QStringList &valueOptions, const QStringList &switchOptions)
{
    ParsedArgs parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (valueOptions.contains(arg)) {
            if (i + 1 >= args.size()) {
                parsed.error = arg + QLatin1String(" needs a value");
                return parsed;
            }
            parsed.values[arg] = args[++i];
        } else if (switchOptions.contains(arg)) {
            parsed.switches.append(arg);
        } else if (arg.startsWith(QLatin1String("--"))) {
            parsed.error = QLatin1String("unknown option ") + arg;
            return parsed;
        } else {
            parsed.positional.append(arg);
        }
    }
    return parsed;
}

// Absolute, with "/" and without a trailing one: the form run folders are held in.
QString runFolderPath(const QString &arg)
{
    return QDir::cleanPath(QFileInfo(arg).absoluteFilePath());
}

// Creates the folder and its parents if needed, then returns it in runFolderPath form.
QString outFolder(const QString &arg)
{
    const QString folder = runFolderPath(arg);
    QDir().mkpath(folder);
    return folder;
}

} // namespace

// Expects exactly two positionals, the page kind and the run folder, plus --out DIR, for example
// "page errorlogs RUN --out OUT --latest3". The output folder is created before the kind is
// checked, so it exists even when the kind is unknown.
int runPageCommand(const QStringList &args)
{
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--out"), QStringLiteral("--stylesheets")},
                                        {QStringLiteral("--latest3"), QStringLiteral("--expert")});
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (parsed.positional.size() != 2)
        return usageError(QStringLiteral("page commandlog|errorlogs|method|config RUN_FOLDER --out DIR"));
    if (!parsed.values.contains(QStringLiteral("--out")))
        return usageError(QStringLiteral("page needs --out DIR"));
    const QString kind = parsed.positional[0];
    const QString runFolder = runFolderPath(parsed.positional[1]);
    CliEnvironment cli(outFolder(parsed.values.value(QStringLiteral("--out"))));
    const bool expert = parsed.switches.contains(QStringLiteral("--expert"));

    if (kind == QLatin1String("commandlog")) {
        viewCommandLog(cli.env, runFolder);
    } else if (kind == QLatin1String("errorlogs")) {
        if (parsed.switches.contains(QStringLiteral("--latest3"))) {
            // The candidate list is filled by viewLatestErrorLogs and not read afterwards.
            QList<ErrorLogCandidate> errorLogFiles;
            viewLatestErrorLogs(cli.env, runFolder, expert, errorLogFiles);
        } else {
            viewErrorLogs(cli.env, runFolder, expert);
        }
    } else if (kind == QLatin1String("method") || kind == QLatin1String("config")) {
        // The style sheets are read where they were shipped, as the program reads them.
        const StyleSheetPaths sheets =
            findStyleSheets(parsed.values.value(QStringLiteral("--stylesheets"), ProgramDataFolder()));
        if (kind == QLatin1String("method"))
            viewXmlPage(cli.env, runFolder, XmlPageKind::Method, sheets.batch);
        else
            viewXmlPage(cli.env, runFolder, XmlPageKind::Configuration, sheets.config);
    } else {
        return usageError(QLatin1String("unknown page '") + kind + QLatin1Char('\''));
    }
    return 0;
}

// "report ticket" passes the remaining arguments to runTicketCommand. summary and flushair need a
// kind plus at least one run folder, and every folder is made absolute.
int runReportCommand(const QStringList &args)
{
    if (!args.isEmpty() && args.first() == QLatin1String("ticket"))
        return runTicketCommand(args.mid(1));
    const ParsedArgs parsed = parseArgs(args, {QStringLiteral("--program-dir")}, {});
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (parsed.positional.size() < 2)
        return usageError(QStringLiteral("report summary|flushair RUN_FOLDER..."));
    const QString kind = parsed.positional[0];
    QStringList runFolders;
    for (qsizetype i = 1; i < parsed.positional.size(); ++i)
        runFolders.append(runFolderPath(parsed.positional[i]));
    // Reports are given an empty temporary folder.
    CliEnvironment cli(QString{});

    if (kind == QLatin1String("summary")) {
        // A --program-dir folder is created if missing; without the option, ProgramFolder() is
        // used.
        const QString programFolder = parsed.values.contains(QStringLiteral("--program-dir"))
                                          ? outFolder(parsed.values.value(QStringLiteral("--program-dir")))
                                          : ProgramFolder();
        createSummaryReport(cli.env, programFolder, runFolders);
    } else if (kind == QLatin1String("flushair")) {
        createFlushAirReport(cli.env, runFolders);
    } else {
        return usageError(QLatin1String("unknown report '") + kind + QLatin1Char('\''));
    }
    return 0;
}

} // namespace runscope::cli
