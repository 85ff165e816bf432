#pragma once
// One function per runscope-cli command. Each returns the process exit code:
// 0 on success, 2 on a usage error (message on stderr).

#include <QStringList>

namespace runscope::cli {

int runLoadCommand(const QStringList &args);
int runOpenCommand(const QStringList &args);
int runPageCommand(const QStringList &args);
int runReportCommand(const QStringList &args);
int runRenderCommand(const QStringList &args);
int runCompareCommand(const QStringList &args);

// Writes "runscope-cli: <text>" to stderr and returns 2.
int usageError(const QString &text);

} // namespace runscope::cli
