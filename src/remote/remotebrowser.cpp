/*
 * Turns SFTP directory listings into what the remote dialog shows. It keeps the connection-ID
 * folders and the zip archives, orders the archive list by the column last clicked, and derives
 * the names of an archive's message file and of a downloaded file's local copy. The functions take
 * SftpEntry values as SftpSession::listDirectory returns them. Only LogListSort keeps state, its
 * column and direction, which columnClick changes and compare and sort read.
 */
#include "remotebrowser.h"

#include <algorithm>

namespace runscope {

bool IsInteger(const QString &text)
{
    // Text with surrounding spaces, such as " 12", is refused here, whatever toInt would make of
    // it.
    if (text.isEmpty() || text.trimmed() != text)
        return false;
    bool ok = false;
    text.toInt(&ok, 10);
    return ok;
}

QStringList ConnectionIds(const std::vector<SftpEntry> &listing)
{
    QStringList ids;
    for (const SftpEntry &e : listing)
        if (IsInteger(e.name))
            ids.append(e.name);
    // The compare works on character codes, so "100" comes before "99" because '1' is below '9'.
    std::sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return ids;
}

std::vector<SftpEntry> LogArchives(const std::vector<SftpEntry> &listing)
{
    std::vector<SftpEntry> archives;
    for (const SftpEntry &e : listing)
        if (e.name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
            archives.push_back(e);
    return archives;
}

QString SizeInKb(std::uint64_t size)
{
    return QString::number(size / 1024);
}

int LogListSort::compare(const SftpEntry &a, const SftpEntry &b) const
{
    if (sortColumn == 0) {
        const int c = a.name.compare(b.name, Qt::CaseSensitive);
        // A direction of 1 gives ascending order and -1 descending. With -1, comparing "b" with
        // "a" gives c > 0, which returns -1, so "b" comes first.
        return c > 0 ? sortDirection : c < 0 ? -sortDirection : 0;
    }
    return a.size > b.size ? sortDirection : a.size == b.size ? 0 : -sortDirection;
}

void LogListSort::columnClick(const QString &caption)
{
    if (caption.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
        sortColumn = 0;
    else if (caption.compare(QLatin1String("Size [KB]"), Qt::CaseInsensitive) == 0)
        sortColumn = 1;
    // The direction starts at 1, so the first click sorts descending. A caption that matches
    // neither column still flips the direction and keeps the old column.
    sortDirection = -sortDirection;
}

void LogListSort::sort(std::vector<SftpEntry> &items) const
{
    // A stable sort keeps the server's order among entries that compare equal, for example
    // archives of the same size.
    std::stable_sort(items.begin(), items.end(),
                     [this](const SftpEntry &a, const SftpEntry &b) { return compare(a, b) < 0; });
}

QString MessageFileName(const QString &archiveName)
{
    const qsizetype dot = archiveName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? archiveName : archiveName.left(dot);
    // Only the text after the last dot is dropped, so "a.tar.zip" gives the base "a.tar". A base
    // of 25 characters gives its last 19; a base like "ab" gives empty.
    if (base.size() < 19)
        return {};
    return QStringLiteral("UserMessage-") + base.right(19) + QStringLiteral(".txt");
}

QString LocalNameOf(const QString &remoteName)
{
    // lastIndexOf returns -1 when neither separator occurs, so mid(0) keeps the whole name.
    // "dir/sub\f.zip" gives "f.zip", and "logs/" gives "", which is rejected.
    const qsizetype cut = std::max(remoteName.lastIndexOf(QLatin1Char('/')), remoteName.lastIndexOf(QLatin1Char('\\')));
    const QString name = remoteName.mid(cut + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

} // namespace runscope
