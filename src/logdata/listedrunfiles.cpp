/*
 * Passes lookups and opens through to another RunFiles and remembers every path a lookup returned,
 * so that a listed file that no longer opens ends the load with a FileOpenError naming it, where
 * the wrapped files would answer nothing.
 */
#include "listedrunfiles.h"

#include <QDir>
#include <QFileInfo>

namespace runscope {

QString ListedRunFiles::findIgnoringCase(const QString &folder, const QString &name) const
{
    QString found = m_files.findIgnoringCase(folder, name);
    if (!found.isEmpty())
        m_listed.insert(found);
    return found;
}

QStringList ListedRunFiles::matching(const QString &folder, const QString &pattern) const
{
    QStringList found = m_files.matching(folder, pattern);
    for (const QString &path : found)
        m_listed.insert(path);
    return found;
}

std::optional<LogFile> ListedRunFiles::open(const QString &path) const
{
    std::optional<LogFile> file = m_files.open(path);
    // A path that no lookup returned keeps the wrapped answer, nothing included.
    if (file || !m_listed.contains(path))
        return file;
    // The folder is tested first, so a removed folder is reported instead of the first of its
    // files.
    if (!QFileInfo(m_folder).isDir())
        throw FileOpenError(QStringLiteral("The run folder \"%1\" was removed while the run was loading.")
                                .arg(QDir::toNativeSeparators(m_folder)));
    throw FileOpenError(
        QStringLiteral("The file \"%1\" was removed while the run was loading.").arg(QDir::toNativeSeparators(path)));
}

} // namespace runscope
