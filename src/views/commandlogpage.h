#pragma once
// The command log page: "commandLog.txt" of a run as "commandLog.html", with target
// pressures, method parameters, script output and problem lines highlighted.

#include "pageenvironment.h"

#include <QString>
#include <QStringList>

namespace runscope {

// True when the text converts to a floating-point number ("." as decimal separator,
// blanks around it, sign, exponent).
bool IsFloat(const QString &text);

// The page lines for the command log `lines` read from `sourcePath`; the title names
// the run folder `runFolderName` (its last path component). With `anchors`, each job's
// starting line carries the job's anchor.
QStringList buildCommandLogPage(const QString &runFolderName, const QString &sourcePath, const QStringList &lines,
                                bool anchors = false);

// Builds, saves and opens the page of the run in `runFolder` (empty: no eligible window).
void viewCommandLog(const PageEnvironment &env, const QString &runFolder);

// The command log of a run folder (name compared ignoring case); empty when there is none.
QString commandLogPath(const QString &runFolder);

} // namespace runscope
