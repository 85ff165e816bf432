#include "pageenvironment.h"

#include <QDir>
#include <QLoggingCategory>

namespace runscope {

namespace {
// Off unless switched on (QT_LOGGING_RULES="runscope.trace.debug=true"): diagnostics only.
Q_LOGGING_CATEGORY(viewsTrace, "runscope.trace", QtWarningMsg)
}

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

void traceLine(const QString &line)
{
    qCDebug(viewsTrace).noquote() << line;
}

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace runscope
