#pragma once
// What a printed PDF file holds, read from its object dictionaries: the pages and their
// media boxes (in points). Enough to check a print job's page count and orientation.

#include <QFile>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

#include <vector>

namespace runscope::test {

inline std::vector<QSizeF> pdfPageSizes(const QString &path)
{
    QFile f(path);
    std::vector<QSizeF> pages;
    if (!f.open(QIODevice::ReadOnly))
        return pages;
    const QString text = QString::fromLatin1(f.readAll());
    // A page object: "/Type /Page" (not "/Pages") with its "/MediaBox [x0 y0 x1 y1]".
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    static const QRegularExpression box(
        QStringLiteral("/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    auto it = page.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The media box of this page object: the nearest one after it within the object, or
        // the one inherited from the page tree.
        const qsizetype end = text.indexOf(QStringLiteral("endobj"), m.capturedStart());
        auto b = box.match(text.mid(m.capturedStart(), end - m.capturedStart()));
        if (!b.hasMatch()) {
            const qsizetype start = text.lastIndexOf(QStringLiteral(" obj"), m.capturedStart());
            b = box.match(text.mid(start, end - start));
        }
        if (!b.hasMatch())
            b = box.match(text);
        pages.emplace_back(b.captured(3).toDouble() - b.captured(1).toDouble(),
                           b.captured(4).toDouble() - b.captured(2).toDouble());
    }
    return pages;
}

} // namespace runscope::test
