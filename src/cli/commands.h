#pragma once
// One function per runscope-cli command. Each returns the process exit code:
// 0 on success, 2 on a usage error (message on stderr).

#include <QStringList>

#include <functional>

namespace runscope::cli {

int runLoadCommand(const QStringList &args);
int runOpenCommand(const QStringList &args);
int runPageCommand(const QStringList &args);
int runReportCommand(const QStringList &args);
// report ticket: the ticket report of one run (arguments after "ticket").
int runTicketCommand(const QStringList &args);
int runRenderCommand(const QStringList &args);
int runInteractCommand(const QStringList &args);
int runRemoteCommand(const QStringList &args);
int runIndexCommand(const QStringList &args);

class JsonWriter;
// Opens `path` as "&Open" does (recording `entry`) and prints open's object; `more` adds
// members at its end.
int openAndPrint(const QString &path, const QString &entry, const QString &temp, bool expert,
                 const std::function<void(JsonWriter &)> &more);
int runCompareCommand(const QStringList &args);

// Writes "runscope-cli: <text>" to stderr and returns 2.
int usageError(const QString &text);
// A drawing wait reached its deadline: says so on stderr and returns 1.
int drawingTimedOut();

} // namespace runscope::cli
