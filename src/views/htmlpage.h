#pragma once
// Conventions shared by every browser page: the frame, the escaping of log text, saving
// with CR LF as 8-bit text, and the failure text when a page cannot be saved.

#include "pageenvironment.h"

#include <QString>
#include <QStringList>

namespace runscope {

// "&", "<" and ">" as character references; nothing else changes.
QString htmlEscape(const QString &text);

// "<html><head><title>" + title + "</title></head><body>" (the title is escaped here).
QString pageHead(const QString &title);
inline QString pageTail()
{
    return QStringLiteral("</body></html>");
}

// Saves the page lines. On failure the status text "Could not save: " + path is shown and
// false returned; on success the file is reported as written.
bool savePage(const PageEnvironment &env, const QString &pagePath, const QStringList &lines);

} // namespace runscope
