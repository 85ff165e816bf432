#include "opendataset.h"

#include "logdata/logfilenames.h"
#include "logdata/seams.h"
#include "treenavigation.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace runscope {

namespace {

constexpr int kProgressEvery = 200;

// Shows the busy cursor and disables the tree; both come back on every way out, exceptions
// included.
class OpeningScope {
public:
    OpeningScope(UserPorts &ports, OpenHost &host) : m_busy(ports), m_host(host) { m_host.SetTreeEnabled(false); }
    ~OpeningScope() { end(); }
    void end()
    {
        if (m_active) {
            m_active = false;
            m_busy.end();
            m_host.SetTreeEnabled(true);
        }
    }

private:
    BusyScope m_busy;
    OpenHost &m_host;
    bool m_active = true;
};

} // namespace

void DataSetOpener::OpenDataSet(const QString &path, const QString &entry)
{
    OpeningScope busy(m_ctx.ports, m_ctx.host);
    m_ctx.mru.Add(entry);
    const QFileInfo info(path);
    if (!info.isFile()) // missing, a folder, or no regular file (a named pipe would block)
        return;
    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot).toLower();
    if (ext == QLatin1String(".txt")) {
        TreeNode *node = m_ctx.tree.model().AddRunNode(path);
        m_ctx.tree.Select(node, m_ctx.ctrlHeld);
    } else if (ext == QLatin1String(".zip")) {
        openArchive(path);
    } else {
        return;
    }
    busy.end();
    m_ctx.tree.model().SortTopLevel();
    m_ctx.ports.setStatusText(QStringLiteral("Ready."));
    m_ctx.host.ProcessEvents();
}

namespace {

// Progress is reported every 200 members and whenever this much was written since the last
// report, so a few large members count up as well.
constexpr std::uint64_t kReportBytes = std::uint64_t{4} << 20;
constexpr int kNamesShown = 5;

QString megabytes(std::uint64_t bytes)
{
    return QString::number((bytes + (1u << 20) - 1) >> 20);
}

std::uint64_t freeBytes(const QString &folder)
{
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    return available < 0 ? 0 : static_cast<std::uint64_t>(available);
}

QString someNames(const QStringList &names)
{
    QString text = names.mid(0, kNamesShown).join(QStringLiteral(", "));
    if (names.size() > kNamesShown)
        text += QStringLiteral(" and %1 more").arg(names.size() - kNamesShown);
    return text;
}

const QLatin1String kArchiveMark(".archive");

} // namespace

QString ArchiveFolder(const QString &tempFolder, const QString &archivePath)
{
    const QFileInfo info(archivePath);
    const QByteArray source = QFile::encodeName(info.absoluteFilePath());
    QString name = info.completeBaseName().trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("archive"));
    for (int k = 1; k < 10000; ++k) {
        const QString folder =
            tempFolder + QLatin1Char('/') + (k == 1 ? name : QStringLiteral("%1-%2").arg(name).arg(k));
        const QString mark = folder + QLatin1Char('/') + kArchiveMark;
        if (QFileInfo::exists(folder)) {
            QFile f(mark);
            if (f.open(QIODevice::ReadOnly) && f.readAll() == source)
                return folder;
            continue;
        }
        QFile f(mark);
        if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly) || f.write(source) != source.size())
            return {};
        return folder;
    }
    return {};
}

void DataSetOpener::openArchive(const QString &path)
{
    const QString archiveName = QFileInfo(path).fileName();
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(path);
    if (!archive) {
        m_ctx.ports.message(
            QStringLiteral("The archive %1 could not be read: it is damaged, incomplete or no zip archive.")
                .arg(archiveName));
        return;
    }
    const int count = archive->entryCount();
    if (archive->salvaged())
        m_ctx.ports.message(
            QStringLiteral("The archive %1 is incomplete or damaged: its list of files is missing. The files "
                           "at its start are unzipped as far as they can be read.")
                .arg(archiveName));
    else if (archive->listedCount() > count)
        m_ctx.ports.message(QStringLiteral("The archive %1 is damaged: only %2 of its %3 files are listed readably.")
                                .arg(archiveName)
                                .arg(count)
                                .arg(archive->listedCount()));

    // The members wanted, and what they inflate to, before anything is written.
    std::vector<std::uint64_t> wanted(static_cast<std::size_t>(count), 0); // 0: not wanted
    std::uint64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ZipEntry member = archive->entry(i);
        QString relative = member.name; // archives made on Windows may separate folders with "\"
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString fileName = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
        if (fileName.isEmpty() || member.size == 0 || IsUnsafeMemberName(member.name) ||
            !IsWantedLogFile(fileName, m_ctx.knownLogFiles, m_ctx.expertMode))
            continue;
        wanted[static_cast<std::size_t>(i)] = member.size;
        total += member.size;
    }
    const UnzipLimits &limits = m_ctx.limits;
    if (total > limits.askAboveBytes &&
        !m_ctx.ports.confirm(QStringLiteral("The archive %1 unzips to %2 MB of log files, more than %3 MB. Unzip it?")
                                 .arg(archiveName, megabytes(total), megabytes(limits.askAboveBytes))))
        return;
    const QString base = m_ctx.folderPerArchive ? ArchiveFolder(m_ctx.tempFolder, path) : m_ctx.tempFolder;
    if (base.isEmpty()) {
        m_ctx.ports.message(QStringLiteral("Cannot create a folder for %1 in %2.").arg(archiveName, m_ctx.tempFolder));
        return;
    }
    archive->setBaseFolder(base);
    std::uint64_t available = freeBytes(base);
    if (total > 0 && total + limits.keepFreeBytes > available) {
        m_ctx.ports.message(
            QStringLiteral("Not enough disk space to unzip %1: its log files need %2 MB, %3 MB are free "
                           "and %4 MB must stay free.")
                .arg(archiveName, megabytes(total), QString::number(available >> 20), megabytes(limits.keepFreeBytes)));
        return;
    }

    QStringList runFiles, damaged;
    m_ctx.host.SetProgressMax(count);
    std::uint64_t sinceReport = 0;
    for (int i = 0; i < count; ++i) {
        if (i % kProgressEvery == 0 || sinceReport >= kReportBytes) {
            sinceReport = 0;
            m_ctx.host.SetProgress(i);
            m_ctx.ports.setStatusText(QStringLiteral("Unzipping file %1 of %2, please wait...").arg(i).arg(count));
            m_ctx.host.ProcessEvents();
            if (m_ctx.host.CancelRequested())
                break;
            if (i > 0)
                available = freeBytes(base); // others write to the disk too
        }
        const std::uint64_t size = wanted[static_cast<std::size_t>(i)];
        if (size == 0)
            continue;
        const ZipEntry member = archive->entry(i);
        QString relative = member.name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (size + limits.keepFreeBytes > available) {
            m_ctx.ports.message(
                QStringLiteral("Not enough disk space to unzip %1 (%2 MB) from %3: %4 MB are free and %5 MB "
                               "must stay free. Unzipping stopped.")
                    .arg(member.name, megabytes(size), archiveName, QString::number(available >> 20),
                         megabytes(limits.keepFreeBytes)));
            break;
        }
        const std::uint32_t code = archive->extract(i, relative);
        if (code == ZipResult::Ok) {
            available -= std::min(available, size);
            sinceReport += size;
            extracted.append(member.name);
            const QString fileName = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
            if (fileName.compare(QLatin1String("Pump A.txt"), Qt::CaseInsensitive) == 0 ||
                fileName.compare(QLatin1String("pressureALog.txt"), Qt::CaseInsensitive) == 0)
                runFiles.append(base + QLatin1Char('/') + relative);
        } else if (code == ZipResult::CorruptData) {
            damaged.append(member.name);
        } else {
            m_ctx.ports.message(QStringLiteral("Unzip error :%1 for file: %2").arg(code).arg(member.name));
        }
    }
    archive->close();
    // Listed once at the end: a folder node's runs are inserted and sorted in one go.
    m_ctx.tree.model().AddRunNodes(runFiles, archiveName);
    if (!damaged.isEmpty())
        m_ctx.ports.message(QStringLiteral("%1 of the log files in %2 are damaged and were skipped: %3.")
                                .arg(damaged.size())
                                .arg(archiveName, someNames(damaged)));
    m_ctx.host.SetProgress(0);
    m_ctx.host.RepaintStatusBar();
}

} // namespace runscope
