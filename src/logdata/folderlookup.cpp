#include "folderlookup.h"

#include <QDir>
#include <QFileInfo>

namespace runscope {

QString findFileIgnoringCase(const QString &folder, const QString &name)
{
    const QString exact = folder + QLatin1Char('/') + name;
    if (QFileInfo(exact).isFile())
        return exact;
    QDir dir(folder);
    const QStringList entries =
        dir.entryList(QStringList{name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        // Regular files only: a named pipe or a device would block whoever reads it.
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QStringList findFilesMatching(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    QStringList result;
    // Name filters match case-insensitively unless QDir::CaseSensitive is given.
    const QStringList entries =
        dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString &entry : entries) {
        const QString path = folder + QLatin1Char('/') + entry;
        if (QFileInfo(path).isFile())
            result.append(path);
    }
    return result;
}

} // namespace runscope
