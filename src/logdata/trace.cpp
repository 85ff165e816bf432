/*
 * Logs each line unquoted to a category that drops debug messages by default.
 */
#include "trace.h"

#include <QLoggingCategory>

namespace runscope {

namespace {
Q_LOGGING_CATEGORY(runscopeTrace, "runscope.trace", QtWarningMsg)
}

void traceLine(const QString &line)
{
    qCDebug(runscopeTrace).noquote() << line;
}

} // namespace runscope
