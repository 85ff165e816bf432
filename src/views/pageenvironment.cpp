#include "pageenvironment.h"

#include <QDir>

namespace runscope {

void PageEnvironment::setFailureStatus(const QString &text) const
{
    status->setStatusText(text);
    if (failureShown)
        failureShown(text);
}

void PageEnvironment::noteWritten(const QString &path) const
{
    if (fileWritten)
        fileWritten(path);
}

BusyCursorScope::BusyCursorScope(BusyCursor *cursor) : m_cursor(cursor)
{
    if (m_cursor)
        m_cursor->show();
}

BusyCursorScope::~BusyCursorScope() { restore(); }

void BusyCursorScope::restore()
{
    if (m_cursor) {
        m_cursor->restore();
        m_cursor = nullptr;
    }
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace runscope
