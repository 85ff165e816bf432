#pragma once
// Single lines of diagnostics for the debugger output: the "runscope.trace" logging
// category (on Windows Qt hands it to the debugger). Off unless switched on with
// QT_LOGGING_RULES="runscope.trace.debug=true".

#include <QString>

namespace runscope {

void traceLine(const QString &line);

} // namespace runscope
