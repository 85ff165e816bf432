#pragma once
// The files beside the logs: the error logs of the instrument software (with older copies)
// and the XML method and device-configuration files.

#include "prng.h"
#include "runoptions.h"
#include "schedule.h"

#include <QStringList>

#include <string>

namespace runscope::rungen {

// The file `name` in `folder`, as the C library opens it.
std::string localPath(const QString &folder, const QString &name);

// Writes error.log, errorServer.log, protocol.log, unhandleerrors.log, message.log and
// older copies into `folder`; returns the paths written.
QStringList writeErrorLogs(const RunOptions &opts, const Schedule &schedule, const QString &folder, Prng &random);

// Writes the method file (methodName + ".xml", root <batch>) and "configdump.xml" (root
// <configuration>) into `folder`; returns the paths written.
QStringList writeXmlFiles(const RunOptions &opts, const Schedule &schedule, const QString &folder, Prng &random);

} // namespace runscope::rungen
