#include "opendataset.h"

#include "logfilenames.h"
#include "treenavigation.h"
#include "seams.h"
#include "ziparchive.h"

#include <QDir>
#include <QFileInfo>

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

void DataSetOpener::openArchive(const QString &path)
{
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(path);
    if (archive)
        archive->setBaseFolder(m_ctx.tempFolder);
    const int count = entryCountOf(archive.get());
    m_ctx.host.SetProgressMax(count);
    for (int i = 0; i < count; ++i) {
        if (i % kProgressEvery == 0) {
            m_ctx.host.SetProgress(i);
            m_ctx.ports.setStatusText(QStringLiteral("Unzipping file %1 of %2, please wait...").arg(i).arg(count));
            m_ctx.host.ProcessEvents();
        }
        const ZipEntry member = archive->entry(i);
        // Archives made on Windows may separate folders with "\".
        QString relative = member.name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString target = m_ctx.tempFolder + QLatin1Char('/') + relative;
        const QString fileName = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (fileName.isEmpty() || member.size == 0 || IsUnsafeMemberName(member.name)
            || !IsWantedLogFile(fileName, m_ctx.knownLogFiles, m_ctx.expertMode))
            continue;
        const std::uint32_t code = archive->extract(i, relative);
        if (code == ZipResult::Ok) {
            extracted.append(member.name);
            if (fileName.compare(QLatin1String("Pump A.txt"), Qt::CaseInsensitive) == 0
                || fileName.compare(QLatin1String("pressureALog.txt"), Qt::CaseInsensitive) == 0)
                m_ctx.tree.model().AddRunNode(target);
        } else if (code != ZipResult::CorruptData) {
            m_ctx.ports.message(QStringLiteral("Unzip error :%1 for file: %2").arg(code).arg(member.name));
        }
    }
    if (archive)
        archive->close();
    m_ctx.host.SetProgress(0);
    m_ctx.host.RepaintStatusBar();
}

} // namespace runscope
