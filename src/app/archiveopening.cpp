// Opening an archive: the questions before anything is written on the user-interface
// thread, the unzipping in the background, the ending back on the user-interface thread.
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
#include <chrono>

namespace runscope {

namespace {

// Every 200th member, and at member 0, the work stops to ask the owner's thread to move the bar,
// set the status text, let events run and say whether a cancel was asked; the free space on disk
// is measured again there too.
constexpr int kProgressEvery = 200;
// The bar and the tree hear from the work at most this often between progress reports.
constexpr std::chrono::milliseconds kShowEvery{50};
// Progress is reported every 200 members and whenever this much was written since the last
// report, so a few large members count up as well.
constexpr std::uint64_t kReportBytes = std::uint64_t{4} << 20;
// With 7 damaged names, someNames gives the first five followed by " and 2 more".
constexpr int kNamesShown = 5;

// Rounds up to whole MiB: 1 byte gives "1", 1048576 gives "1", 1048577 gives "2". Free space
// elsewhere is shown with `>> 20`, which rounds down.
QString megabytes(std::uint64_t bytes)
{
    return QString::number((bytes + (1u << 20) - 1) >> 20);
}

// A negative answer becomes 0, so any archive with wanted members then fails the space check.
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

} // namespace

// The job handed from openArchive to unzip; it lives in m_job until finishArchive resets it, and
// the background lambda reaches it through m_job.
struct DataSetOpener::Unzip {
    std::unique_ptr<ZipArchive> archive;
    QString archiveName;
    QString folder;                    // the archive's folder, where its runs are listed
    QString writeFolder;               // where the members go: `folder`, or beside it while an earlier copy stays
    bool ownFolder = false;            // made by this opening: removed whole when it is cancelled
    // Indexed by member number; the wanted sizes sum to `total`.
    std::vector<std::uint64_t> wanted; // per member: its size, 0 when not wanted
    std::uint64_t total = 0;
    // Free bytes measured in openArchive; unzip starts from this value and subtracts each member
    // written.
    std::uint64_t available = 0;
};

struct DataSetOpener::Outcome {
    bool cancelled = false;
    QStringList extracted;
    QStringList damaged;
    // Run files found complete but not yet passed to listRuns. When writing beside an earlier
    // copy, all of them wait until here.
    QStringList runs; // not listed yet
};

namespace {

// A folder holding exactly ".archive" and nothing else, hidden entries included, is taken as new;
// anything more means an earlier copy.
bool holdsOnlyItsMark(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) ==
           QStringList{QStringLiteral(".archive")};
}

// For "/t/runA" and ".opening" this gives "/t/.runA.opening", a hidden sibling of the folder.
QString besideName(const QString &folder, const QString &what)
{
    const QFileInfo info(folder);
    return info.path() + QStringLiteral("/.") + info.fileName() + what; // no archive's folder starts with "."
}

// The new copy takes the place of the earlier one; where the folder cannot be swapped
// (a file of it held open elsewhere), its files are replaced one by one.
void takePlace(const QString &fresh, const QString &folder, const QStringList &members)
{
    // A leftover from an earlier swap is cleared first so the rename below can succeed. If the
    // second rename fails, the earlier copy is renamed back before the file-by-file path runs.
    const QString earlier = besideName(folder, QStringLiteral(".earlier"));
    QDir(earlier).removeRecursively();
    if (QDir().rename(folder, earlier)) {
        if (QDir().rename(fresh, folder)) {
            QDir(earlier).removeRecursively();
            return;
        }
        QDir().rename(earlier, folder);
    }
    // On this path, files of the earlier copy that are not among `members` stay in the folder.
    for (const QString &m : members) {
        const QString target = folder + QLatin1Char('/') + m;
        QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        QFile::rename(fresh + QLatin1Char('/') + m, target);
    }
    QDir(fresh).removeRecursively();
}

} // namespace

DataSetOpener::DataSetOpener(OpenContext context) : m_ctx(context) {}

// m_cancel is set before stopping so the work's stopped() check ends the loop even between
// stop-token checks.
DataSetOpener::~DataSetOpener()
{
    m_cancel = true;
    m_work.stop(); // the work removes what it unzipped before it ends
    m_calls.drop();
}

// Every check and question happens here before anything is written. False means nothing started;
// true means the result arrives later through finishArchive on this thread.
bool DataSetOpener::openArchive(const QString &path)
{
    const QString archiveName = QFileInfo(path).fileName();
    std::unique_ptr<ZipArchive> archive = ZipArchive::open(path);
    if (!archive) {
        m_ctx.ports.message(
            QStringLiteral("The archive %1 could not be read: it is damaged, incomplete or no zip archive.")
                .arg(archiveName));
        return false;
    }
    // The two damage warnings only inform: the opening goes on with the members that could be
    // read.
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
    auto job = std::make_unique<Unzip>();
    job->wanted.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        const ZipEntry member = archive->entry(i);
        // The slash is swapped only to find the file name; IsUnsafeMemberName still sees the name
        // as stored.
        QString relative = member.name; // archives made on Windows may separate folders with "\"
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QString fileName = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
        // Folder entries, whose name ends in a slash, and empty members are never written, so they
        // stay at 0 in `wanted`.
        if (fileName.isEmpty() || member.size == 0 || IsUnsafeMemberName(member.name) ||
            !IsWantedLogFile(fileName, m_ctx.knownLogFiles, m_ctx.expertMode))
            continue;
        job->wanted[static_cast<std::size_t>(i)] = member.size;
        job->total += member.size;
    }
    const UnzipLimits &limits = m_ctx.limits;
    const std::uint64_t total = job->total;
    // A total exactly at the limit is not asked about; declining returns before any folder is
    // made.
    if (total > limits.askAboveBytes &&
        !m_ctx.ports.confirm(QStringLiteral("The archive %1 unzips to %2 MB of log files, more than %3 MB. Unzip it?")
                                 .arg(archiveName, megabytes(total), megabytes(limits.askAboveBytes))))
        return false;
    // An empty folder name from ArchiveFolder means it could not be created.
    const QString base = m_ctx.folderPerArchive ? ArchiveFolder(m_ctx.tempFolder, path) : m_ctx.tempFolder;
    if (base.isEmpty()) {
        m_ctx.ports.message(QStringLiteral("Cannot create a folder for %1 in %2.").arg(archiveName, m_ctx.tempFolder));
        return false;
    }
    const std::uint64_t available = freeBytes(base);
    // Example: 100 MiB wanted, 500 MiB to keep free and 550 MiB free gives 600 > 550, so the
    // opening is refused. An archive with nothing wanted skips the check.
    if (total > 0 && total + limits.keepFreeBytes > available) {
        m_ctx.ports.message(
            QStringLiteral("Not enough disk space to unzip %1: its log files need %2 MB, %3 MB are free "
                           "and %4 MB must stay free.")
                .arg(archiveName, megabytes(total), QString::number(available >> 20), megabytes(limits.keepFreeBytes)));
        return false;
    }
    job->archive = std::move(archive);
    job->archiveName = archiveName;
    job->folder = base;
    job->writeFolder = base;
    job->available = available;
    if (m_ctx.folderPerArchive) {
        job->ownFolder = holdsOnlyItsMark(base);
        // The ".archive" mark is copied into the new folder so the folder still carries it after
        // takePlace swaps the two.
        if (!job->ownFolder) { // an earlier copy: it stays whole until this one is complete
            job->writeFolder = besideName(base, QStringLiteral(".opening"));
            QDir(job->writeFolder).removeRecursively();
            if (!QDir().mkpath(job->writeFolder) ||
                !QFile::copy(base + QStringLiteral("/.archive"), job->writeFolder + QStringLiteral("/.archive"))) {
                m_ctx.ports.message(
                    QStringLiteral("Cannot create a folder for %1 in %2.").arg(archiveName, m_ctx.tempFolder));
                return false;
            }
        }
    }
    // extract writes each member's relative path under this folder.
    job->archive->setBaseFolder(job->writeFolder);

    m_ctx.host.SetProgressMax(count);
    // Names of the top-level nodes before listing, so a cancel removes only top-level nodes this
    // opening made and left empty.
    m_topLevelBefore.clear();
    for (const auto &top : m_ctx.tree.model().topLevel())
        m_topLevelBefore << top->text;
    m_listedFolders.clear();
    // m_job must be set before the work starts, since the background lambda dereferences it.
    m_job = std::move(job);
    m_ctx.host.BeginBackground(archiveName, [this] { Cancel(); });
    m_work = BackgroundWork([this](std::stop_token stop) { unzip(*m_job, stop); }, [this] { m_calls.wake(); });
    return true;
}

// On the background thread: touches the archive, the disk and its own locals; everything
// else goes through m_calls to the owner's thread.
void DataSetOpener::unzip(Unzip &job, std::stop_token stop)
{
    using Clock = std::chrono::steady_clock;
    Outcome out;
    const int count = job.archive->entryCount();
    // Covers both a stop of the work and m_cancel, which the destructor sets.
    const auto stopped = [&] { return stop.stop_requested() || m_cancel.load(); };
    UnzipProgress progress{0, count, 0, job.total};
    QStringList found;              // runs whose folders are complete, not told yet
    QString pendingRun, pendingDir; // the run whose folder is being unzipped
    Clock::time_point lastShown = Clock::now();
    // Posts at most once per 50 ms unless `now`. Found runs are listed only when members go
    // straight into the archive's folder, as files written beside it are not yet at the paths
    // given.
    const auto show = [&](bool now) {
        const Clock::time_point t = Clock::now();
        if (!now && t - lastShown < kShowEvery)
            return;
        lastShown = t;
        m_calls.tell([this, progress] { m_ctx.host.ShowProgress(progress); });
        if (!found.isEmpty() && job.writeFolder == job.folder) {
            m_calls.tell([this, runs = found] { listRuns(runs); });
            found.clear();
        }
    };
    std::uint64_t available = job.available;
    std::uint64_t sinceReport = 0;
    const std::uint64_t keepFree = m_ctx.limits.keepFreeBytes;
    for (int i = 0; i < count; ++i) {
        // Example with 5 MiB members: after member 0 `sinceReport` reaches 5 MiB, so a report also
        // comes at member 1.
        if (i % kProgressEvery == 0 || sinceReport >= kReportBytes) {
            sinceReport = 0;
            progress.members = i;
            show(true);
            const bool go = m_calls.ask(
                [this, i, count] {
                    m_ctx.host.SetProgress(i);
                    m_ctx.ports.setStatusText(
                        QStringLiteral("Unzipping file %1 of %2, please wait...").arg(i).arg(count));
                    m_ctx.host.ProcessEvents();
                    return !m_ctx.host.CancelRequested();
                },
                stop);
            // A false answer, from the host's cancel request, ends the loop as cancelled.
            if (!go) {
                out.cancelled = true;
                break;
            }
            // At member 0 the value measured in openArchive is still current.
            if (i > 0)
                available = freeBytes(job.folder); // others write to the disk too
        }
        if (stopped()) {
            out.cancelled = true;
            break;
        }
        progress.members = i;
        // Unwanted members are skipped without stopping at the per-member checks below.
        const std::uint64_t size = job.wanted[static_cast<std::size_t>(i)];
        if (size == 0)
            continue;
        const ZipEntry member = job.archive->entry(i);
        QString relative = member.name;
        relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
        // A top-level member has no slash: lastIndexOf gives -1, clamped to 0, so its folder is
        // "".
        const QString dir = relative.left(std::max<qsizetype>(relative.lastIndexOf(QLatin1Char('/')), 0));
        // The first wanted member from another folder closes the pending run; members of a run's
        // folder that are not next to each other in the archive arrive after that run is listed.
        if (!pendingRun.isEmpty() && dir != pendingDir) { // the run's folder is complete
            found << pendingRun;
            pendingRun.clear();
        }
        // Example: 300 MiB free, 256 MiB to keep, a 50 MiB member gives 306 > 300. This stop is
        // not a cancel, so what was written stays and is finished normally.
        if (size + keepFree > available) {
            m_calls.ask(
                [this, text = QStringLiteral("Not enough disk space to unzip %1 (%2 MB) from %3: %4 MB are free "
                                             "and %5 MB must stay free. Unzipping stopped.")
                                  .arg(member.name, megabytes(size), job.archiveName, QString::number(available >> 20),
                                       megabytes(keepFree))] {
                    m_ctx.ports.message(text);
                    return true;
                },
                stop);
            break;
        }
        const std::uint64_t before = progress.bytes;
        const std::uint32_t code = job.archive->extract(i, relative, [&](std::uint64_t written) {
            progress.bytes = before + written;
            show(false);
            return !stopped();
        });
        // Set to the full size whatever the result, so damaged or failed members still advance the
        // byte count.
        progress.bytes = before + size;
        if (code == ZipResult::Ok) {
            // Clamped so the count cannot wrap below zero.
            available -= std::min(available, size);
            sinceReport += size;
            out.extracted.append(member.name);
            const QString fileName = relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1);
            // Only the first marker file of a folder names its run. The path uses the archive's
            // folder, not the write folder, so it stays valid after takePlace.
            if ((fileName.compare(QLatin1String("Pump A.txt"), Qt::CaseInsensitive) == 0 ||
                 fileName.compare(QLatin1String("pressureALog.txt"), Qt::CaseInsensitive) == 0) &&
                pendingRun.isEmpty()) {
                pendingRun = job.folder + QLatin1Char('/') + relative;
                pendingDir = dir;
            }
        } else if (code == ZipResult::Stopped) {
            out.cancelled = true;
            break;
        } else if (code == ZipResult::CorruptData) {
            out.damaged.append(member.name);
        } else {
            m_calls.ask(
                [this, text = QStringLiteral("Unzip error :%1 for file: %2").arg(code).arg(member.name)] {
                    m_ctx.ports.message(text);
                    return true;
                },
                stop);
        }
    }
    // The archive is closed before its written files are removed or moved.
    job.archive->close();
    if (stop.stop_requested())
        out.cancelled = true;
    // A cancel on a folder made for this opening, or one beside an earlier copy, removes the whole
    // folder; in a shared folder only the files written now are removed.
    if (out.cancelled) {
        // Nothing of a cancelled opening stays; an earlier copy was never touched.
        if (job.ownFolder || job.writeFolder != job.folder) {
            QDir(job.writeFolder).removeRecursively();
        } else {
            for (const QString &m : std::as_const(out.extracted))
                QFile::remove(job.writeFolder + QLatin1Char('/') +
                              QString(m).replace(QLatin1Char('\\'), QLatin1Char('/')));
        }
        out.extracted.clear();
        // When the owner stops the work, finishArchive is never called.
        if (stop.stop_requested())
            return; // the owner is going and hears nothing more
        m_calls.tell([this, out] { finishArchive(out); });
        return;
    }
    if (!pendingRun.isEmpty())
        found << pendingRun;
    // Only now does the complete new copy replace the earlier one.
    if (job.writeFolder != job.folder) {
        QStringList members;
        for (const QString &m : std::as_const(out.extracted))
            members << QString(m).replace(QLatin1Char('\\'), QLatin1Char('/'));
        takePlace(job.writeFolder, job.folder, members);
    }
    progress.members = count;
    m_calls.tell([this, progress] { m_ctx.host.ShowProgress(progress); });
    out.runs = found;
    m_calls.tell([this, out] { finishArchive(out); });
}

// The temporary connection records the folder of each run node added, so removeListedRuns can take
// them out after a cancel. It reads m_job, which must still be set here.
void DataSetOpener::listRuns(const QStringList &runFiles)
{
    RunTreeModel &model = m_ctx.tree.model();
    const QMetaObject::Connection added = connect(&model, &RunTreeModel::runNodeAdded, this, [this](TreeNode *node) {
        if (const auto *run = node->record<TViewNodeData>())
            m_listedFolders << run->folder;
    });
    model.AddRunNodes(runFiles, m_job->archiveName);
    disconnect(added);
}

void DataSetOpener::removeListedRuns()
{
    // Nodes are gathered before any is removed, so the removal does not disturb the walk over the
    // model.
    std::vector<TreeNode *> doomed;
    for (TViewNodeData *run : m_ctx.tree.model().runs())
        if (run->node && m_listedFolders.contains(run->folder))
            doomed.push_back(run->node);
    for (TreeNode *node : doomed)
        m_ctx.tree.RemoveNode(node, false);
    std::vector<TreeNode *> emptied;
    for (const auto &top : m_ctx.tree.model().topLevel())
        if (top->children.empty() && !m_topLevelBefore.contains(top->text))
            emptied.push_back(top.get());
    for (TreeNode *node : emptied)
        m_ctx.tree.RemoveNode(node, false);
    m_listedFolders.clear();
}

// join comes first, so the work has ended before its results and m_job are used.
void DataSetOpener::finishArchive(const Outcome &outcome)
{
    m_work.join();
    extracted += outcome.extracted;
    if (!outcome.runs.isEmpty())
        listRuns(outcome.runs);
    // Runs listed during the work or just above are taken out again on a cancel. The damage
    // message is shown only when the opening was not cancelled.
    if (outcome.cancelled)
        removeListedRuns();
    else if (!outcome.damaged.isEmpty())
        m_ctx.ports.message(QStringLiteral("%1 of the log files in %2 are damaged and were skipped: %3.")
                                .arg(outcome.damaged.size())
                                .arg(m_job->archiveName, someNames(outcome.damaged)));
    m_job.reset();
    m_ctx.host.SetProgress(0);
    m_ctx.host.EndBackground();
    m_ctx.host.RepaintStatusBar();
    finishOpening();
    if (m_ended) {
        // The callback is moved out and cleared before it runs, so it runs once and can set a new
        // one.
        const std::function<void()> ended = std::move(m_ended);
        m_ended = nullptr;
        ended();
    }
}

} // namespace runscope
