#include "commands.h"

namespace runscope::cli {

int runRenderCommand(const QStringList &)
{
    return usageError(QStringLiteral("'render' is not available in this build"));
}

} // namespace runscope::cli
