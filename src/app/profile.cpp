/*
 * Turns the start-up switches into mode flags and display text, and supplies the built-in colour
 * profile that fills any value the settings lack.
 */
#include "profile.h"

namespace runscope {

StartupModes StartupModes::FromArguments(const QStringList &arguments)
{
    StartupModes m;
    // Switches only ever set flags, so their order and any repeats do not matter. /DebugMode and
    // /InternalMode also set the narrower modes, and any other argument is ignored.
    for (const QString &arg : arguments) {
        if (arg.compare(QLatin1String("/expertMode"), Qt::CaseInsensitive) == 0) {
            m.expertMode = true;
        } else if (arg.compare(QLatin1String("/dtfMode"), Qt::CaseInsensitive) == 0) {
            m.dtfMode = true;
        } else if (arg.compare(QLatin1String("/DebugMode"), Qt::CaseInsensitive) == 0) {
            m.debugMode = m.dtfMode = m.expertMode = m.internalMode = true;
        } else if (arg.compare(QLatin1String("/InternalMode"), Qt::CaseInsensitive) == 0) {
            m.dtfMode = m.expertMode = m.internalMode = true;
        }
    }
    return m;
}

QString StartupModes::ModeText() const
{
    QString text;
    // The separator starts empty and becomes ", " after Internal and " and " after Expert. With
    // all three flags this gives "in Internal Mode, in Expert Mode and in DTF Mode"; with Expert
    // and DTF only, "in Expert Mode and in DTF Mode".
    QString separator;
    if (internalMode) {
        text += separator + QStringLiteral("in Internal Mode");
        separator = QStringLiteral(", ");
    }
    if (expertMode) {
        text += separator + QStringLiteral("in Expert Mode");
        separator = QStringLiteral(" and ");
    }
    if (dtfMode)
        text += separator + QStringLiteral("in DTF Mode");
    return text;
}

ColorProfile ColorProfile::Defaults()
{
    ColorProfile p;
    p.color = {0x0000FF, 0xFF0000, 0x3E8FFF, 0x000080, 0x800000, 0x000000, 0x008080, 0x808000,
               0x008000, 0x00FF00, 0x1E6482, 0xFF4600, 0x08CD1C, 0x000000, 0x900090, 0x546490};
    // Only channels 0, 1, 3 and 4 are shown by default.
    p.shown = {true,  true,  false, true,  true,  false, false, false,
               false, false, false, false, false, false, false, false};
    return p;
}

} // namespace runscope
