/*
 * Opens a page at an anchor by swapping the environment's opener for AnchoredOpener, which writes
 * a forwarding page beside each page and hands that to the real opener. viewCommandLogAt and
 * viewErrorLogAt copy the environment, turn anchors on and run the usual page writers with it; the
 * opener lives only for that call.
 */
#include "pagehere.h"

#include "commandlogpage.h"
#include "errorlogpages.h"
#include "pageanchors.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace runscope {

namespace {

// Opens every page it is asked to through its forwarding page at one anchor.
class AnchoredOpener : public Opener {
public:
    AnchoredOpener(Opener &inner, QString anchor) : m_inner(inner), m_anchor(std::move(anchor)) {}
    int open(const QString &path) override
    {
        const QString forward = writeForwardPage(path, m_anchor);
        // When the forwarding page cannot be written, the page itself is opened, at its top.
        return m_inner.open(forward.isEmpty() ? path : forward);
    }

private:
    Opener &m_inner;
    QString m_anchor;
};

} // namespace

QString writeForwardPage(const QString &pagePath, const QString &anchor)
{
    const QFileInfo page(pagePath);
    // completeBaseName drops only the last suffix, so "/tmp/cmd.log.html" gives
    // "/tmp/cmd.log.here.html".
    const QString forwardPath =
        page.absolutePath() + QLatin1Char('/') + page.completeBaseName() + QLatin1String(".here.") + page.suffix();
    // Percent-encoded, the target holds nothing that could end the attribute.
    QString target = QString::fromLatin1(QUrl::toPercentEncoding(page.fileName()));
    if (!anchor.isEmpty())
        target += QLatin1Char('#') + QString::fromLatin1(QUrl::toPercentEncoding(anchor));
    const QString text = QLatin1String("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n"
                                       "<meta http-equiv=\"refresh\" content=\"0; url=") +
                         target + QLatin1String("\">\n<title>") + target +
                         QLatin1String("</title></head>\n<body><a href=\"") + target + QLatin1String("\">") + target +
                         QLatin1String("</a></body></html>\n");
    QSaveFile file(forwardPath);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(text.toUtf8());
    // QSaveFile puts the file in place only on commit, so a failed write leaves no partial page
    // and returns empty.
    return file.commit() ? forwardPath : QString();
}

void viewCommandLogAt(const PageEnvironment &env, const QString &runFolder, int job)
{
    // A negative job gives an empty anchor, so the forwarding page points at the page with no
    // fragment.
    AnchoredOpener opener(*env.opener, job >= 0 ? jobAnchor(job) : QString());
    PageEnvironment here = env;
    here.anchors = true;
    here.opener = &opener;
    viewCommandLog(here, runFolder);
}

void viewErrorLogAt(const PageEnvironment &env, const ErrorEntry &entry)
{
    AnchoredOpener opener(*env.opener, entryAnchor(entry.lineNumber));
    PageEnvironment here = env;
    here.anchors = true;
    here.opener = &opener;
    // Up to and including the last "/" is the folder, the rest the name; with no "/", the folder
    // is empty and the whole path is the name.
    const qsizetype slash = entry.filePath.lastIndexOf(QLatin1Char('/'));
    const QString folder = entry.filePath.left(slash + 1);
    if (!WriteErrorLogPage(here, InstrumentLabel(folder), folder, entry.filePath.mid(slash + 1)))
        env.showMessage(QStringLiteral("The error log '%1' could not be opened.").arg(entry.fileName));
}

} // namespace runscope
