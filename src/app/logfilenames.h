#pragma once
// Which log files the program takes from archives and lists as error logs.

#include <QString>
#include <QStringList>

namespace runscope {

// The known log file names, sorted ignoring case. Expert mode adds the current error logs.
// Besides the names of the regular pumps the list holds "Pump A2.txt", so the sample-pump
// channels of an A2 instrument survive when its run comes in an archive.
QStringList KnownLogFiles(bool expertMode);

// True when the file name part of `name` is a log file the program uses (prefix rules for
// lens and older error logs, ".xml"/".xsl", else membership in `knownLogFiles`; all
// comparisons ignore case).
bool IsWantedLogFile(const QString &name, const QStringList &knownLogFiles, bool expertMode);
// The same with the known names of the mode.
bool IsWantedLogFile(const QString &name, bool expertMode);

} // namespace runscope
