/*
 * Reads and writes the program's text files as 8-bit Latin-1 lines. It also holds the text rules
 * shared by the pages: ASCII-only lower-casing, trimming of blanks and control characters, and a
 * case-blind order that puts other characters before digits and digits before letters. Writes go
 * through QSaveFile, so a file is replaced whole or not at all.
 */
#include "textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace runscope {

QStringList splitTextLines(const QByteArray &bytes)
{
    QStringList lines;
    const qsizetype n = bytes.size();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < n) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(QString::fromLatin1(bytes.constData() + start, i - start));
            // CR LF, a lone CR and a lone LF each end one line: "a\r\nb\rc" gives "a", "b", "c".
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            ++i;
            start = i;
        } else {
            ++i;
        }
    }
    // A last line without a line end is kept; text ending in a line end adds no empty line, and
    // empty input gives no lines.
    if (start < n)
        lines.append(QString::fromLatin1(bytes.constData() + start, n - start));
    return lines;
}

std::optional<QStringList> readTextLines(const QString &path)
{
    if (!QFileInfo(path).isFile()) // a named pipe would block the read for ever
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return splitTextLines(file.readAll());
}

bool writeTextLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines) {
        // Every line, the last one too, ends with CR LF.
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return writeBytesReplacing(path, bytes);
}

bool writeBytesReplacing(const QString &path, const QByteArray &bytes)
{
    // Written aside and renamed into place: a file that cannot be replaced keeps its old content.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString asciiLower(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Every code at or below the space counts as blank, tabs and line ends included.
    while (first < last && text[first].unicode() <= ' ')
        ++first;
    while (last > first && text[last - 1].unicode() <= ' ')
        --last;
    return text.mid(first, last - first);
}

namespace {

// Sort key of one character: class first (other, digit, letter), then the lower-case code.
int sortKey(QChar c)
{
    const QChar lower = c.toLower();
    int cls = 0;
    if (lower.isDigit())
        cls = 1;
    else if (lower.isLetter())
        cls = 2;
    // The class sits above every 16-bit code, so it decides first: "_" (class 0) sorts before "1"
    // (class 1), which sorts before "a" (class 2). Within a class, the lower-case code decides.
    return (cls << 20) | lower.unicode();
}

} // namespace

int compareTextIgnoringCase(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int ka = sortKey(a[i]);
        const int kb = sortKey(b[i]);
        if (ka != kb)
            return ka < kb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // When the common part is equal, the shorter text comes first.
    return a.size() < b.size() ? -1 : 1;
}

} // namespace runscope
