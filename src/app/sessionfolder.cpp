#include "sessionfolder.h"

#include "shellfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace runscope {

namespace {

const QLatin1String kPrefix("copy-");
const QLatin1String kLockSuffix(".lock");

// Taken at once when the lock's owner has ended (its process is gone); held otherwise.
std::unique_ptr<QLockFile> tryLock(const QString &lockPath)
{
    auto lock = std::make_unique<QLockFile>(lockPath);
    lock->setStaleLockTime(0); // only a live owner counts, however old its lock
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

} // namespace

SessionFolder::SessionFolder(const QString &base) : m_base(base)
{
    RemoveLeftovers(base);
    // Another copy closing may remove an empty base folder between our steps: try again.
    for (int attempt = 0; attempt < 5 && m_path.isEmpty(); ++attempt) {
        if (!QDir().mkpath(base))
            continue;
        const QString name = kPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
        const QString folder = base + QLatin1Char('/') + name;
        // The lock first: a folder without a held lock is a leftover to every other copy.
        auto lock = tryLock(folder + kLockSuffix);
        if (!lock)
            continue;
        if (!QDir().mkdir(folder))
            continue;
        m_lock = std::move(lock);
        m_path = folder;
    }
}

SessionFolder::~SessionFolder()
{
    if (m_path.isEmpty())
        return;
    DeleteFolderTree(m_path);
    m_lock.reset(); // unlocks and removes the lock file
    if (!RemoveLeftovers(m_base, true))
        QDir().rmdir(m_base);
}

bool SessionFolder::RemoveLeftovers(const QString &base, bool everythingLoose)
{
    const QDir dir(base);
    if (!dir.exists())
        return false;
    bool held = false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(kPrefix) || !entry.isDir())
            continue;
        if (auto lock = tryLock(entry.filePath() + kLockSuffix))
            DeleteFolderTree(entry.filePath()); // the lock goes after the folder
        else
            held = true;
    }
    // Other entries may belong to a running copy of an older version or be in use by a
    // running copy: they go only when no copy runs.
    if (everythingLoose && !held) {
        for (const QFileInfo &entry : entries) {
            const QString name = entry.fileName();
            if (name.startsWith(kPrefix))
                continue;
            if (entry.isDir() && !entry.isSymLink())
                DeleteFolderTree(entry.filePath());
            else
                QFile::remove(entry.filePath());
        }
    }
    // Lock files whose folder is gone and whose owner has ended.
    for (const QFileInfo &entry :
         dir.entryInfoList({kPrefix + QLatin1Char('*') + kLockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString folder = entry.filePath().chopped(kLockSuffix.size());
        if (QFileInfo::exists(folder))
            continue;
        if (auto lock = tryLock(entry.filePath()))
            lock->unlock();
    }
    return held;
}

} // namespace runscope
