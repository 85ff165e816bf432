/*
 * Carries status and write notices out of the page code. Also builds the status text for when no
 * browser or editor could be started; the opener's code goes only to the trace output.
 */
#include "pageenvironment.h"

#include <QDir>

namespace runscope {

void PageEnvironment::setFailureStatus(const QString &text) const
{
    // The status panel gets the text first; the optional callback sees the same text afterwards.
    ports->setStatusText(text);
    if (failureShown)
        failureShown(text);
}

void PageEnvironment::noteWritten(const QString &path) const
{
    if (fileWritten)
        fileWritten(path);
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

namespace {
QString notStartedText(const QString &program, const QString &name, const QString &path, int code)
{
    traceLine(QStringLiteral("Opening '%1' failed with code %2").arg(path).arg(code));
    return QLatin1String("No ") + program + QLatin1String(" could be started to show '") + name +
           QLatin1String("'. Open it yourself: ") + shownPath(path);
}
} // namespace

QString noBrowserText(const QString &name, const QString &path, int code)
{
    return notStartedText(QStringLiteral("web browser"), name, path, code);
}

QString noEditorText(const QString &name, const QString &path, int code)
{
    return notStartedText(QStringLiteral("editor"), name, path, code);
}

} // namespace runscope
