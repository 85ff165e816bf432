/*
 * Turns log text into browser pages. htmlEscape replaces the three markup characters, and pageHead
 * opens the page frame with an escaped title. savePage writes the lines through writeTextLines,
 * then reports either a failure to the status panel or the written path to the environment.
 */
#include "htmlpage.h"

#include "textfile.h"

namespace runscope {

QString htmlEscape(const QString &text)
{
    QString out;
    // Reserving the input length avoids regrowth when the text holds no markup characters.
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString pageHead(const QString &title)
{
    return QLatin1String("<html><head><title>") + htmlEscape(title) + QLatin1String("</title></head><body>");
}

bool savePage(const PageEnvironment &env, const QString &pagePath, const QStringList &lines)
{
    if (!writeTextLines(pagePath, lines)) {
        env.setFailureStatus(QLatin1String("Could not save: ") + shownPath(pagePath));
        return false;
    }
    env.noteWritten(pagePath);
    return true;
}

} // namespace runscope
