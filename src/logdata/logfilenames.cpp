/*
 * Decides which files of a run folder count as logs. KnownLogFiles gives the fixed names, plus
 * five diagnostics logs in expert mode, sorted ignoring case. IsWantedLogFile judges a path by its
 * file name alone: rotated-log and lens prefixes first, then the .xml and .xsl extensions, then
 * that list. The two-argument form builds both lists once and reuses them.
 */
#include "logfilenames.h"

#include <algorithm>

namespace runscope {

QStringList KnownLogFiles(bool expertMode)
{
    QStringList names{
        QStringLiteral("pressureALog.txt"),
        QStringLiteral("pressureBLog.txt"),
        QStringLiteral("pressureSampleLog.txt"),
        QStringLiteral("flowADesiredLog.txt"),
        QStringLiteral("flowBDesiredLog.txt"),
        QStringLiteral("flowSampleLog.txt"),
        QStringLiteral("flowAForwardLog.txt"),
        QStringLiteral("flowBForwardLog.txt"),
        QStringLiteral("flowARealLog.txt"),
        QStringLiteral("flowBRealLog.txt"),
        QStringLiteral("Pump A.txt"),
        QStringLiteral("Pump B.txt"),
        QStringLiteral("Pump S.txt"),
        QStringLiteral("Pump A2.txt"),
        QStringLiteral("corvane-halden-lens*.txt"),
        QStringLiteral("commandLog.txt"),
        QStringLiteral("Autosampler.txt"),
    };
    if (expertMode) {
        names << QStringLiteral("unhandleerrors.log") << QStringLiteral("message.log") << QStringLiteral("error.log")
              << QStringLiteral("errorServer.log") << QStringLiteral("protocol.log");
    }
    // Sorted ignoring case, so "commandLog.txt" comes before "Pump A.txt", where a plain
    // comparison would put the capitals first.
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

namespace {

bool startsWithIgnoringCase(const QString &name, QLatin1String prefix)
{
    // A name shorter than the prefix is compared as a whole, so it never matches.
    return name.startsWith(prefix, Qt::CaseInsensitive);
}

QString fileNamePart(const QString &name)
{
    // lastIndexOf gives -1 for an absent separator, so the later of '/' and '\\' wins:
    // "a\\b/c.txt" gives "c.txt".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : name.mid(cut + 1);
}

} // namespace

bool IsWantedLogFile(const QString &name, const QStringList &knownLogFiles, bool expertMode)
{
    const QString file = fileNamePart(name);
    if (startsWithIgnoringCase(file, QLatin1String("corvane-halden-lens")))
        return true;
    // Rotated logs such as "error.log.1" are wanted in any mode; a bare "error.log" only passes
    // through the list, which holds it only in expert mode.
    if (startsWithIgnoringCase(file, QLatin1String("error.log.")))
        return true;
    if (startsWithIgnoringCase(file, QLatin1String("errorServer.log.")))
        return true;
    if (startsWithIgnoringCase(file, QLatin1String("protocol.log.")))
        return true;
    if (startsWithIgnoringCase(file, QLatin1String("unhandleerrors.log.")))
        return expertMode;
    if (startsWithIgnoringCase(file, QLatin1String("message.log.")))
        return expertMode;
    // Only the last extension counts: "run.xml.bak" is not taken as XML.
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ext = file.mid(dot);
        if (ext.compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0 ||
            ext.compare(QLatin1String(".xsl"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return knownLogFiles.contains(file, Qt::CaseInsensitive);
}

bool IsWantedLogFile(const QString &name, bool expertMode)
{
    // Built on the first call; every later call reuses them.
    static const QStringList plain = KnownLogFiles(false);
    static const QStringList expert = KnownLogFiles(true);
    return IsWantedLogFile(name, expertMode ? expert : plain, expertMode);
}

} // namespace runscope
