#pragma once
// Running the built runscope-cli as a separate process, as an outside tool runs it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace runscope::test {

struct CliResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    // stdout as lines, blank ones dropped: page and report print one path or text a line.
    QStringList lines() const;
};

// Runs bin/runscope-cli with the arguments; fails the test when it does not end normally
// within a minute.
CliResult runCli(const QStringList &args);

// A command line the program must refuse as a usage error. "{dir}" in an argument stands
// for a temporary folder that exists (holding nothing).
struct UsageCase {
    const char *name; // the test's name
    QStringList args;
};
inline void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.args.join(QLatin1Char(' ')).toStdString();
}
inline std::string usageCaseName(const ::testing::TestParamInfo<UsageCase> &info)
{
    return info.param.name;
}

// Exit code 2, nothing on stdout, a line "runscope-cli: <why>" on stderr, and no file left
// in the temporary folder.
void expectUsageError(const UsageCase &c);

} // namespace runscope::test
