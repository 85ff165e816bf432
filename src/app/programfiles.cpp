#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace runscope {

namespace {

// The data folder relative to the executables' folder in an installed tree, set by the build
// from the install layout ("../share/runscope" on Linux).
QString installedDataFolder(const QString &executableFolder)
{
    const QString relative = QStringLiteral(RUNSCOPE_DATA_FROM_BIN);
    if (relative.isEmpty() || relative == QLatin1String("."))
        return {};
    return QDir::cleanPath(executableFolder + QLatin1Char('/') + relative);
}

} // namespace

bool IsInstalledLayout(const QString &executableFolder)
{
    const QString data = installedDataFolder(executableFolder);
    return !data.isEmpty() && QFileInfo(data).isDir();
}

QString ProgramDataFolder(const QString &executableFolder)
{
    return IsInstalledLayout(executableFolder) ? installedDataFolder(executableFolder)
                                               : QDir::cleanPath(executableFolder);
}

QString ProgramDataFolder()
{
    return ProgramDataFolder(QCoreApplication::applicationDirPath());
}

QString DemoArchivePath(const QString &dataFolder)
{
    const QString path = dataFolder + QStringLiteral("/demo/DemoRuns.zip");
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace runscope
