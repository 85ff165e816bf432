/*
 * Answers runscope-cli's version and help requests from the usage text the caller hands in and a
 * table of command descriptions. answerHelp looks only at the arguments' shape: a version switch,
 * general help, "help COMMAND", or a help switch after a command; anything else returns nothing so
 * the caller runs the command. usageEntries splits the usage text into one entry per command, a
 * first line plus its indented continuation lines. commandHelp and commandList join those lines
 * and append each command's description from kCommandTexts through descriptionOf.
 */
#include "help.h"

#include "commands.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace runscope::cli {

namespace {

// What each command does, beyond its usage line. A command without an entry still gets its
// usage line.
struct CommandText {
    const char *name;
    const char *text;
};

// Matched by exact name in descriptionOf; the help lists commands in the usage text's order, not
// this table's, and each text is split into lines there.
constexpr CommandText kCommandTexts[] = {
    {"load", "Loads a run folder as the graph window does and prints one JSON object: the time base and\n"
             "range, the value range, the run's hint, the channels' sources, the status texts, the\n"
             "load error prompts (answered with --on-error, default ok) and every sample. --summary\n"
             "prints sample counts instead of the samples. --expert switches expert mode on.\n"},
    {"open", "Opens a log file or a zip archive as \"Open\" does, with DIR standing for the temporary\n"
             "folder, and prints the tree, the run records, the extracted members, the messages,\n"
             "the status texts and the recently-used list as one JSON object.\n"},
    {"page", "Writes the command log page, the error log pages, or the method or device configuration\n"
             "page of a run into DIR and prints each file written (or the message the program would\n"
             "show), one a line. --stylesheets DIR2 reads the style sheets from DIR2 instead of the\n"
             "program's own.\n"},
    {"report", "Writes the summary report (into --program-dir DIR, by default the program's folder) or\n"
               "the flush-air reports of the runs and prints each file written, one a line.\n"
               "report ticket RUN_FOLDER --out FILE.html writes the run as render draws it into one\n"
               "self-contained HTML file (picture, channel figures over the view, jobs, error entries,\n"
               "command-log lines) and prints the figures as one JSON object.\n"},
    {"render", "Loads a run and draws it with the graph window's own drawing code into a PNG picture\n"
               "(default size 1200x700, the built-in profile's channels, the default view).\n"},
    {"interact", "Loads a run into one graph window's state, feeds it the pointer events of a script\n"
                 "(press, move, release, leave, wheel, mode, answer, zoomdialog, scale) and prints the\n"
                 "view, the read-outs, the labels and the dialogs as one JSON object.\n"},
    {"remote", "Lists the connection IDs or archives of the support server, or downloads an archive\n"
               "and opens it as \"open\" does. The password comes from RUNSCOPE_PASSWORD or the stored\n"
               "settings, never from the command line; failures print {\"error\": ...} and exit 1.\n"},
    {"compare", "Opens one graph window per run, overlays them in a compare window as \"Compare\" does,\n"
                "prints the caption and each member's colours, and with --out saves the picture.\n"},
};

// Shown only in the general help, between the usage lines and the command list.
constexpr const char *kAbout =
    "Runscope's core without windows: reads the run logs of the VIREO-LC liquid-chromatography\n"
    "instrument from run folders, zip archives or the support server, draws their graphs and\n"
    "writes their pages, through the same code as the window program runscope(1).\n";

// The codes listed agree with commands.h: usageError returns 2 and drawingTimedOut returns 1.
constexpr const char *kOptionsAndExit =
    "Options:\n"
    "  -h, --help     show this help and exit (COMMAND --help: that command's)\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  the program's own error (for example a failed connection or download)\n"
    "  2  usage error: an unknown command or option, a missing argument, a folder that does\n"
    "     not exist (the reason on stderr)\n";

// Converted to the local 8-bit encoding; no newline is added, so every text passed ends with its
// own.
void print(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

bool isHelpSwitch(const QString &arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

// One command's part of the usage text: its line and the lines continuing it.
struct UsageEntry {
    QString name;
    QStringList lines; // trimmed
};

// The first line is skipped; a line starting with three spaces continues the previous entry, and
// any other line starts a new entry named by its first word, e.g. "  load DIR" gives "load". Empty
// lines are dropped, and a continuation line before any entry starts an entry of its own.
QList<UsageEntry> usageEntries(const char *usage)
{
    QList<UsageEntry> entries;
    const QStringList lines = QString::fromLatin1(usage).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines.mid(1)) { // after "usage: ..."
        const QString trimmed = line.trimmed();
        if (line.startsWith(QLatin1String("   ")) && !entries.isEmpty())
            entries.last().lines << trimmed;
        else
            entries.append({trimmed.section(QLatin1Char(' '), 0, 0), {trimmed}});
    }
    return entries;
}

// An unknown command gives an empty string; every non-empty description line gets the indent and a
// newline.
QString descriptionOf(const QString &command, const QString &indent)
{
    QString text;
    for (const CommandText &entry : kCommandTexts)
        if (command == QLatin1String(entry.name))
            for (const QString &line : QString::fromLatin1(entry.text).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                text += indent + line + QLatin1Char('\n');
    return text;
}

// Only the first entry with a matching name is printed, its continuation lines indented by six
// spaces; an unknown command is a usage error (exit 2).
int commandHelp(const QString &command, const char *usage)
{
    for (const UsageEntry &entry : usageEntries(usage)) {
        if (entry.name != command)
            continue;
        QString text = QStringLiteral("Usage:\n  runscope-cli ") + entry.lines.join(QStringLiteral("\n      ")) +
                       QLatin1Char('\n');
        const QString description = descriptionOf(command, {});
        if (!description.isEmpty())
            text += QLatin1Char('\n') + description;
        print(text);
        return 0;
    }
    return usageError(QLatin1String("no command '") + command + QLatin1String("' (runscope-cli --help lists them)"));
}

// Every command: its usage, then what it does, indented.
QString commandList(const char *usage)
{
    QString text;
    for (const UsageEntry &entry : usageEntries(usage))
        text += QStringLiteral("  ") + entry.lines.join(QStringLiteral("\n      ")) + QLatin1Char('\n') +
                descriptionOf(entry.name, QStringLiteral("        "));
    return text;
}

} // namespace

std::optional<int> answerHelp(const QStringList &args, const char *usage)
{
    if (args.isEmpty())
        return std::nullopt;
    const QString &first = args.first();
    if (first == QLatin1String("--version") || first == QLatin1String("-V")) {
        // RUNSCOPE_VERSION is a string literal joined to this text at compile time, so the build
        // must define it.
        print(QStringLiteral("runscope-cli " RUNSCOPE_VERSION "\n"));
        return 0;
    }
    // A bare "help" works like --help; "help" with one command is handled below, and with more it
    // is a usage error.
    if (isHelpSwitch(first) || (first == QLatin1String("help") && args.size() == 1)) {
        print(QStringLiteral("Usage: runscope-cli COMMAND [ARGUMENT...]\n"
                             "  or:  runscope-cli help COMMAND | COMMAND --help\n"
                             "  or:  runscope-cli --version\n\n") +
              QString::fromLatin1(kAbout) + QStringLiteral("\nCommands:\n") + commandList(usage) + QLatin1Char('\n') +
              QString::fromLatin1(kOptionsAndExit));
        return 0;
    }
    if (first == QLatin1String("help"))
        return args.size() == 2 ? commandHelp(args[1], usage) : usageError(QStringLiteral("help takes one COMMAND"));
    // A help switch anywhere after the first argument shows that first argument's help, e.g. "load
    // DIR --help" prints the usage of load.
    if (std::any_of(args.begin() + 1, args.end(), isHelpSwitch))
        return commandHelp(first, usage);
    return std::nullopt;
}

} // namespace runscope::cli
