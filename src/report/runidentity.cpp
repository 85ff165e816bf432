#include "runidentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace runscope {

namespace {

// The file that opening an archive leaves in the archive's folder, holding the archive's
// absolute path.
const QLatin1String kArchiveMark(".archive");
// Archives hold run folders a few levels down ("cust2042/LogFiles/Run1").
constexpr int kMostLevels = 8;

} // namespace

RunSource runSourceOf(const QString &runFolder)
{
    const QString folder = QDir::cleanPath(QFileInfo(runFolder).absoluteFilePath());
    QDir dir(folder);
    for (int level = 0; level < kMostLevels && dir.cdUp(); ++level) {
        QFile mark(dir.filePath(kArchiveMark));
        if (!mark.open(QIODevice::ReadOnly))
            continue;
        const QString archive = QFile::decodeName(mark.read(4096));
        if (archive.isEmpty())
            break;
        return {QFileInfo(archive).fileName(), dir.relativeFilePath(folder)};
    }
    const QFileInfo info(folder);
    return {info.dir().dirName(), info.fileName()};
}

RunIdentity identifyRunFolder(const QString &runFolder)
{
    const RunSource source = runSourceOf(runFolder);
    return identifyRun(source.source, source.run, runFolder);
}

} // namespace runscope
