#include "commands.h"

namespace runscope::cli {

int runOpenCommand(const QStringList &)
{
    return usageError(QStringLiteral("'open' is not available in this build"));
}

} // namespace runscope::cli
