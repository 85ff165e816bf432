#include "commands.h"

namespace runscope::cli {

int runPageCommand(const QStringList &)
{
    return usageError(QStringLiteral("'page' is not available in this build"));
}

int runReportCommand(const QStringList &)
{
    return usageError(QStringLiteral("'report' is not available in this build"));
}

} // namespace runscope::cli
