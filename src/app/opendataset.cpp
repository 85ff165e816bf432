/*
 * Starts opening a data set on the user-interface thread: a log file is listed in the tree at
 * once, while an archive goes to openArchive and may go on unzipping in the background until ended
 * is called. ArchiveFolder finds the unzipping folder by a marker file holding the archive's
 * absolute path.
 */
#include "opendataset.h"

#include "logdata/logfilenames.h"
#include "logdata/seams.h"
#include "treenavigation.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace runscope {

namespace {

// Shows the busy cursor and disables the tree; both come back on every way out, exceptions
// included.
class OpeningScope {
public:
    // The tree is disabled on construction; end() restores cursor and tree once, whether called
    // early or by the destructor.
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
    QEventLoop loop;
    // The local loop runs only while an archive unzips in the background; ended quits it.
    if (StartDataSet(path, entry, [&loop] { loop.quit(); }))
        loop.exec();
}

bool DataSetOpener::StartDataSet(const QString &path, const QString &entry, std::function<void()> ended)
{
    if (running())
        return false;
    m_cancel = false;
    {
        OpeningScope busy(m_ctx.ports, m_ctx.host);
        // The entry is recorded before the file is checked, so it is recorded even when the file
        // is missing.
        m_ctx.mru.Add(entry);
        const QFileInfo info(path);
        if (!info.isFile()) // missing, a folder, or no regular file (a named pipe would block)
            return false;
        const QString fileName = info.fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // Example: "Run.ZIP" gives ".zip"; a name without a dot has no extension and is refused.
        const QString ext = dot < 0 ? QString() : fileName.mid(dot).toLower();
        if (ext == QLatin1String(".txt")) {
            TreeNode *node = m_ctx.tree.model().AddRunNode(path);
            m_ctx.tree.Select(node, m_ctx.ctrlHeld);
        } else if (ext == QLatin1String(".zip")) {
            if (openArchive(path)) {
                m_ended = std::move(ended);
                return true; // the tree and the cursor come back while the members unzip
            }
        } else {
            // Other files, like a missing one, end without sorting the tree or setting the status
            // text.
            return false;
        }
    }
    // Reached after a log file or an archive that did not start unzipping; the busy scope has
    // already ended here.
    finishOpening();
    return false;
}

void DataSetOpener::finishOpening()
{
    m_ctx.tree.model().SortTopLevel();
    m_ctx.ports.setStatusText(QStringLiteral("Ready."));
    m_ctx.host.ProcessEvents();
}

namespace {
const QLatin1String kArchiveMark(".archive");
} // namespace

QString ArchiveFolder(const QString &tempFolder, const QString &archivePath)
{
    const QFileInfo info(archivePath);
    const QByteArray source = QFile::encodeName(info.absoluteFilePath());
    // An empty or dot-leading base name gets "archive" in front; example: ".runs.zip" gives
    // "archive.runs".
    QString name = info.completeBaseName().trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("archive"));
    // Tries the name, then "name-2", "name-3" and on; an existing folder is reused only when its
    // marker holds this archive's path, else the next name is tried.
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
        // A new folder gets its marker at once; when either cannot be created the result is empty.
        if (!QDir().mkpath(folder) || !f.open(QIODevice::WriteOnly) || f.write(source) != source.size())
            return {};
        return folder;
    }
    return {};
}

} // namespace runscope
