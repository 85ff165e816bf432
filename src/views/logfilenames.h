#pragma once
// Which files of a run the program takes: the archive filter and the error log pages
// both ask IsWantedLogFile.

#include <QString>
#include <QStringList>

namespace runscope {

// The known log file names, sorted ignoring case; in expert mode the error logs are known too.
QStringList knownLogFileNames(bool expertMode);

// True for the log files the program reads (see the rule table in the .cpp). `name` may be
// a path; only its file name part counts. Comparisons ignore case.
bool IsWantedLogFile(const QString &name, bool expertMode);

} // namespace runscope
