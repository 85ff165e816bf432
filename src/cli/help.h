#pragma once
// runscope-cli's help: `--help`, `help COMMAND`, `COMMAND --help` and `--version`. The
// manual page is made from these same texts at build time, so they never drift apart.

#include <QStringList>

#include <optional>

namespace runscope::cli {

// Answers the help and version requests in `args` (the arguments after the program name):
// prints to stdout and returns 0, or returns 2 after a usage error; nullopt when `args` asks
// for neither. `usage` is the program's usage text, whose lines name each command's form.
std::optional<int> answerHelp(const QStringList &args, const char *usage);

} // namespace runscope::cli
