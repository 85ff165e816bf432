#include "nodataline.h"

#include <logdata/logfilenames.h>

#include <QDir>
#include <QFileInfo>

namespace runscope {

namespace {
bool holdsRunLog(const QString &folder)
{
    if (folder.isEmpty())
        return false; // a run made in memory: QDir would list the current folder
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const QString &name : files) {
        const QString suffix = QFileInfo(name).suffix();
        // The method and configuration copies are wanted from archives but are no run log.
        if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0 ||
            suffix.compare(QLatin1String("xsl"), Qt::CaseInsensitive) == 0)
            continue;
        if (IsWantedLogFile(name, false))
            return true;
    }
    return false;
}
} // namespace

QString NoDataLine(const RunData &run)
{
    if (run.sampleCount() > 0 || !run.activities().empty())
        return {};
    return QString::fromLatin1(holdsRunLog(run.runFolder) ? kNoSamples : kNoRunLog);
}

} // namespace runscope
