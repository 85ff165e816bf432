#pragma once
// `runscope --help` and `runscope --version`: answered before any window (or display) is
// needed. The manual page runscope(1) is made from this text at build time.

#include <optional>

namespace runscope {

// Prints the help or the version and returns the exit code when the only argument asks for
// one of them; nullopt otherwise (the program starts).
std::optional<int> AnswerHelpSwitches(int argc, char **argv);

} // namespace runscope
