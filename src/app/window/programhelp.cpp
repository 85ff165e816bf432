/*
 * Answers the help and version switches before anything else starts. AnswerHelpSwitches prints the
 * help text or a version line to standard output and returns exit code 0. For any other command
 * line it returns no value, so the caller carries on starting up.
 */
#include "programhelp.h"

#include <cstdio>
#include <cstring>

namespace runscope {

namespace {

constexpr const char *kHelp =
    "Usage: runscope [FILE...] [/expertMode] [/dtfMode] [/InternalMode] [/DebugMode]\n"
    "  or:  runscope --help | --version\n"
    "\n"
    "Runscope shows the run logs of the VIREO-LC liquid-chromatography instrument: pump\n"
    "pressures, flows, temperatures and the job timeline of a run on one time axis, the\n"
    "command and error logs and the method and device configuration as pages in the web\n"
    "browser. It reads run folders (open any log file in one) and zip archives holding run\n"
    "folders; each FILE, a log file or an archive, is opened at start. Help, Open Demo Run opens\n"
    "the demo archive that comes with the program. runscope-cli(1) is the same core without\n"
    "windows.\n"
    "\n"
    "Start-up switches (compared ignoring case):\n"
    "  /expertMode    remote archives, the error log pages, the area calculation\n"
    "  /dtfMode       the temperature channels\n"
    "  /InternalMode  the internal servers and the summary report, with expert and DTF modes\n"
    "  /DebugMode     every mode above and the flush-air report\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Files:\n"
    "  ~/.config/Corvane/Runscope2.conf  settings, colour profile, recently-used list\n"
    "  ~/.config/Corvane/Runscope2/known_hosts  the support server's trusted host keys\n";

} // namespace

std::optional<int> AnswerHelpSwitches(int argc, char **argv)
{
    // Only a lone argument counts, so "runscope --help run.zip" (argc 3) goes on to a normal
    // start.
    if (argc != 2)
        return std::nullopt;
    const char *arg = argv[1];
    // Matched exactly, case included, unlike the start-up switches.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
        // The version macro is joined to the literals at compile time, so it has to expand to a
        // string literal.
        std::fputs("runscope " RUNSCOPE_VERSION "\n", stdout);
        return 0;
    }
    return std::nullopt;
}

} // namespace runscope
