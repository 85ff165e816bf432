/*
 * Formats a count of whole seconds as a clock text for display.
 */
#include "timeformat.h"

namespace runscope {

QString FormatSeconds(std::int64_t seconds)
{
    const std::int64_t hours = seconds / 3600;
    // Minutes and seconds wrap at 60, so 3909 gives 1, 5 and 9, written as 1:05:09.
    const std::int64_t minutes = (seconds / 60) % 60;
    const std::int64_t secs = seconds % 60;
    const QString ms = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(secs, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QString::number(hours) + QLatin1Char(':') + ms;
    return ms;
}

} // namespace runscope
