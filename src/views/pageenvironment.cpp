#include "pageenvironment.h"

#include <QDir>

namespace runscope {

void PageEnvironment::setFailureStatus(const QString &text) const
{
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

} // namespace runscope
