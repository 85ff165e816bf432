/*
 * Provides two sources of run files behind the RunFiles interface: one forwards to the disk
 * lookups and LogFile::open, the other keeps a list of path and byte pairs in memory. The memory
 * form splits each path at its last '/', so a file matches only when its folder part equals the
 * requested folder exactly.
 */
#include "runfiles.h"

#include "folderlookup.h"

#include <QRegularExpression>

namespace runscope {

namespace {

class DiskRunFiles : public RunFiles {
public:
    QString findIgnoringCase(const QString &folder, const QString &name) const override
    {
        return findFileIgnoringCase(folder, name);
    }
    QStringList matching(const QString &folder, const QString &pattern) const override
    {
        return findFilesMatching(folder, pattern);
    }
    std::optional<LogFile> open(const QString &path) const override { return LogFile::open(path); }
};

// The folder part and the name of a made-up path.
std::pair<QStringView, QStringView> splitPath(const QString &path)
{
    // For example, "a/b/c.log" gives "a/b" and "c.log"; without a slash the folder part is a null
    // view, which compares equal only to an empty folder.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QStringView(), QStringView(path)};
    return {QStringView(path).left(slash), QStringView(path).mid(slash + 1)};
}

} // namespace

const RunFiles &diskRunFiles()
{
    // A function-local static, created once on first call; C++ makes that creation thread-safe.
    static const DiskRunFiles files;
    return files;
}

void MemoryRunFiles::add(const QString &path, QByteArray bytes)
{
    // Duplicate paths are kept; open returns the first one added.
    m_files.emplace_back(path, std::move(bytes));
}

QString MemoryRunFiles::findIgnoringCase(const QString &folder, const QString &name) const
{
    QString found;
    for (const auto &[path, bytes] : m_files) {
        const auto [dir, entry] = splitPath(path);
        if (dir != folder || entry.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // An exact-case match wins at once; otherwise the first case-insensitive match in the
        // order added is kept, and an empty string means none.
        if (entry == name)
            return path;
        if (found.isEmpty())
            found = path;
    }
    return found;
}

QStringList MemoryRunFiles::matching(const QString &folder, const QString &pattern) const
{
    // The wildcard pattern becomes a regular expression anchored to the whole name and matched
    // ignoring case.
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList result;
    for (const auto &[path, bytes] : m_files) {
        const auto [dir, entry] = splitPath(path);
        if (dir == folder && re.match(entry.toString()).hasMatch())
            result.append(path);
    }
    return result;
}

std::optional<LogFile> MemoryRunFiles::open(const QString &path) const
{
    // An empty path finds nothing, even when an entry was added under an empty path.
    if (path.isEmpty())
        return std::nullopt;
    for (const auto &[p, bytes] : m_files)
        if (p == path)
            return LogFile::fromBytes(bytes);
    return std::nullopt;
}

} // namespace runscope
