#pragma once
// The error log pages: one HTML page per error log file of a run ("error.log",
// "errorServer.log", "protocol.log", "unhandleerrors.log", "message.log" and their older
// copies), problem lines red, start-up lines blue.

#include "pageenvironment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace runscope {

// The instrument number taken from the last "/cust<digits>/" of the path, minus 2000;
// empty when the path gives none.
QString InstrumentLabel(const QString &path);

// The customer's "systemLog" folder tried when a run folder has no error logs: the path
// through the folder component that starts with the first "/cust", then "systemLog/".
// Empty when the run folder has no such component.
QString errorLogFallbackFolder(const QString &runFolder);

enum class ErrorLineKind { Plain, Problem, StartUp };
ErrorLineKind classifyErrorLogLine(const QString &line);

// The page lines of one error log file. With `anchors`, each line carries the anchor of
// its line number in the file.
QStringList buildErrorLogPage(const QString &label, const QString &fileName, const QStringList &lines,
                              bool anchors = false);

// Writes and opens the page of folder + name (folder with trailing "/"). True when the
// page was saved and opened.
bool WriteErrorLogPage(const PageEnvironment &env, const QString &label, const QString &folder, const QString &name);

// Pages for every recognised error log in the folder, in file-system order. True when
// at least one page opened.
bool OpenErrorLogsInFolder(const PageEnvironment &env, const QString &label, const QString &folder, bool expertMode);

// An existing error log file of the latest-three view.
struct ErrorLogCandidate {
    QString tag;  // extension without the dot; empty for ".log"
    QString path; // full path
    QString sortText() const { return tag + QLatin1Char('_') + path; }
};

// Refills `errorLogFiles` with the folder's candidates; true when it holds any.
bool CollectErrorLogs(const QString &folder, bool expertMode, QList<ErrorLogCandidate> &errorLogFiles);
// Orders candidates by their sort text, ignoring case, "_" before digits and letters.
void sortErrorLogCandidates(QList<ErrorLogCandidate> &candidates);

// "All...": every recognised error log of the run, else of the fallback folder; a
// warning box when nothing opened.
void viewErrorLogs(const PageEnvironment &env, const QString &runFolder, bool expertMode);

// "Lastest three...": per log, the two older copies that sort last and the current file.
void viewLatestErrorLogs(const PageEnvironment &env, const QString &runFolder, bool expertMode,
                         QList<ErrorLogCandidate> &errorLogFiles);

} // namespace runscope
