/*
 * Finds where the program may write, makes its temporary folder, deletes folder trees and formats
 * the version texts. DeleteFolderTree recurses depth first and removes each folder only after its
 * entries. When a removal fails on an entry without owner-write permission, it grants that
 * permission and retries once. The version helpers work on the dotted file version: FileVersion
 * pads it to four parts, and the label and caption cut parts off its end.
 */
#include "shellfolders.h"

#include "programfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace runscope {

QString ProgramFolder()
{
    const QString folder = QCoreApplication::applicationDirPath();
    const QFileInfo info(folder);
    // Run as root, an installed program could write into /usr/bin: it never does.
    if (!IsInstalledLayout(folder) && info.isDir() && info.isWritable())
        return folder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The data folder is created when missing so callers can write into it at once.
    QDir().mkpath(data);
    return data;
}

TempFolderSetup PrepareTempFolder(const QString &programFolder)
{
    TempFolderSetup setup;
    setup.tempFolder = programFolder + QStringLiteral("/temp");
    // mkpath also succeeds when the folder already exists.
    QDir().mkpath(setup.tempFolder);
    return setup;
}

namespace {

bool removeWithReadOnlyRetry(const QString &path, bool isDir)
{
    const auto remove = [&] { return isDir ? QDir().rmdir(path) : QFile::remove(path); };
    if (remove())
        return true;
    const QFile::Permissions perms = QFile::permissions(path);
    // The entry already had owner-write permission, so changing permissions would not help and no
    // retry is made.
    if (perms & QFileDevice::WriteOwner)
        return false; // not read-only: a real failure
    QFile::setPermissions(path, perms | QFileDevice::WriteOwner);
    return remove();
}

} // namespace

bool DeleteFolderTree(const QString &folder)
{
    // A read-only folder cannot lose its entries on POSIX systems; make it writable first
    // (on Windows the attribute does not stop that, and clearing it changes nothing else).
    const QFile::Permissions perms = QFile::permissions(folder);
    // ExeOwner is added as well so the folder's entries can be reached.
    if (!(perms & QFileDevice::WriteOwner))
        QFile::setPermissions(folder, perms | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool ok = true;
    // The loop stops at the first failed entry and leaves the remaining entries in place.
    while (ok && it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // A symbolic link to a folder is removed as a link; its target is never entered.
        if (entry.isDir() && !entry.isSymLink())
            ok = DeleteFolderTree(entry.filePath());
        else
            ok = removeWithReadOnlyRetry(entry.filePath(), false);
    }
    if (!ok)
        return false;
    return removeWithReadOnlyRetry(folder, true);
}

QString VerInfo::FileVersion()
{
    QStringList parts = QStringLiteral(RUNSCOPE_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

QString VerInfo::VersionLabel(const QString &fileVersion)
{
    const qsizetype cut = fileVersion.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("Version ") + fileVersion.left(cut) + QStringLiteral(" build ") + fileVersion.mid(cut + 1);
}

QString VerInfo::Caption(const QString &fileVersion, const QString &modeText)
{
    const QString version = fileVersion.left(fileVersion.lastIndexOf(QLatin1Char('.')));
    QString caption = QStringLiteral("Runscope ") + version.left(version.lastIndexOf(QLatin1Char('.')));
    if (!modeText.isEmpty())
        caption += QLatin1Char(' ') + modeText;
    return caption;
}

} // namespace runscope
