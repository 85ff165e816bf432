/*
 * Decides which files of a run the program takes. knownLogFileNames builds the fixed name list,
 * adds the five error logs in expert mode, and sorts it ignoring case. IsWantedLogFile strips any
 * folder from the path and tests the name in order against prefixes, the .xml and .xsl extensions,
 * and finally that list.
 */
#include "logfilenames.h"

#include <algorithm>

namespace runscope {

QStringList knownLogFileNames(bool expertMode)
{
    QStringList names{
        QStringLiteral("pressureALog.txt"),    QStringLiteral("pressureBLog.txt"),
        QStringLiteral("pressureSampleLog.txt"), QStringLiteral("flowADesiredLog.txt"),
        QStringLiteral("flowBDesiredLog.txt"), QStringLiteral("flowSampleLog.txt"),
        QStringLiteral("flowAForwardLog.txt"), QStringLiteral("flowBForwardLog.txt"),
        QStringLiteral("flowARealLog.txt"),    QStringLiteral("flowBRealLog.txt"),
        QStringLiteral("Pump A.txt"),          QStringLiteral("Pump B.txt"),
        QStringLiteral("Pump S.txt"),
        // Stored with its asterisk, so it never equals a real name; lens files pass by prefix.
        QStringLiteral("corvane-halden-lens*.txt"),
        QStringLiteral("commandLog.txt"),      QStringLiteral("Autosampler.txt"),
    };
    if (expertMode)
        names << QStringLiteral("unhandleerrors.log") << QStringLiteral("message.log") << QStringLiteral("error.log")
              << QStringLiteral("errorServer.log") << QStringLiteral("protocol.log");
    // Ignoring case, "flowADesiredLog.txt" sorts before "Pump A.txt"; compared by code, upper-case
    // "P" would come before lower-case "f".
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

namespace {

// The name's first prefix.size() characters (the whole name when shorter) equal the prefix.
bool startsWithIgnoringCase(const QString &name, QLatin1String prefix)
{
    // A name shorter than the prefix is compared whole and differs in length, so it never matches.
    return name.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

QString fileNamePart(const QString &name)
{
    // The separator that comes last wins, so "a/b\\c.txt" and "a\\b/c.txt" both give "c.txt"; with
    // no separator, -1 + 1 keeps the whole name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

} // namespace

bool IsWantedLogFile(const QString &path, bool expertMode)
{
    const QString name = fileNamePart(path);
    if (startsWithIgnoringCase(name, QLatin1String("corvane-halden-lens")))
        return true;
    // The trailing dot lets only the older copies such as "error.log.1" pass here; the current
    // "error.log" falls through to the known names, which hold it only in expert mode.
    if (startsWithIgnoringCase(name, QLatin1String("error.log.")))
        return true;
    if (startsWithIgnoringCase(name, QLatin1String("errorServer.log.")))
        return true;
    if (startsWithIgnoringCase(name, QLatin1String("protocol.log.")))
        return true;
    if (startsWithIgnoringCase(name, QLatin1String("unhandleerrors.log.")))
        return expertMode;
    if (startsWithIgnoringCase(name, QLatin1String("message.log.")))
        return expertMode;
    // Only the last extension counts: "run.xml" passes here, "run.xml.bak" does not.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString ext = name.mid(dot);
        if (ext.compare(QLatin1String(".xml"), Qt::CaseInsensitive) == 0
            || ext.compare(QLatin1String(".xsl"), Qt::CaseInsensitive) == 0)
            return true;
    }
    const QStringList known = knownLogFileNames(expertMode);
    return std::any_of(known.begin(), known.end(),
                       [&](const QString &k) { return k.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace runscope
