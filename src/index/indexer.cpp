/*
 * Adds the given sources to the run index using several worker threads. addToIndex first opens one
 * store, so the schema is migrated before any worker starts. expand then turns each given path
 * into work items: an archive, a run folder, a remote location or an item that has already failed,
 * with plain folders searched recursively. Workers::run replaces remote locations by the archives
 * the server lists, orders the items largest first, and runs jobs-1 extra threads plus the calling
 * one. Each thread takes the next item index from an atomic counter, writes through its own
 * IndexStore and reports under a mutex. The first fatal error stops every worker and is rethrown
 * once all threads have joined.
 */
#include "indexer.h"

#include "indexerror.h"
#include "runsummary.h"
#include "sourcefiles.h"

#include "base/backgroundwork.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>

namespace runscope::index {

namespace {

// One unit of work. A Failed item carries its error from the start; it is recorded and reported,
// never read.
struct WorkItem {
    enum class Kind { Archive, RunFolder, RemoteLocation, RemoteArchive, Failed } kind = Kind::Failed;
    QString source; // as reported and stored
    QString path;   // the archive or the run folder; "ROOT[/ID]" of a remote location
    QString member; // the run folder inside the source (folder runs)
    QString error;  // Failed
    ServerArchive archive = {};
};

bool isArchiveName(const QString &path)
{
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

void expand(const QString &given, std::vector<WorkItem> &items)
{
    // "remote:" is 7 characters long. Trailing slashes are dropped, so "remote:R/5/" becomes
    // "R/5". An empty location, a leading slash or a second slash is refused: "remote:a/b/c"
    // fails.
    if (given.startsWith(QLatin1String("remote:"))) {
        QString location = given.mid(7);
        while (location.endsWith(QLatin1Char('/')))
            location.chop(1);
        if (location.isEmpty() || location.startsWith(QLatin1Char('/')) || location.count(QLatin1Char('/')) > 1)
            items.push_back({WorkItem::Kind::Failed, given, {}, {}, QStringLiteral("Not a remote:ROOT[/ID] source")});
        else
            items.push_back({WorkItem::Kind::RemoteLocation, given, location, {}, {}});
        return;
    }
    // Local sources are reported and stored by their absolute path.
    const QFileInfo info(given);
    const QString path = info.absoluteFilePath();
    if (!info.exists()) {
        items.push_back({WorkItem::Kind::Failed, path, {}, {}, QStringLiteral("No such file or folder")});
        return;
    }
    // A file counts only when its name ends in .zip, compared case-insensitively.
    if (info.isFile()) {
        if (isArchiveName(path))
            items.push_back({WorkItem::Kind::Archive, path, path, {}, {}});
        else
            items.push_back({WorkItem::Kind::Failed, path, {}, {}, QStringLiteral("Not a run folder or zip archive")});
        return;
    }
    // A folder that is itself a run folder becomes one item whose member is empty.
    if (isRunFolder(path)) {
        items.push_back({WorkItem::Kind::RunFolder, path, path, QString(), {}});
        return;
    }
    // A folder searched for runs and archives.
    const QDir root(path);
    // The walk goes through every file and folder below, recursively, including the inside of run
    // folders it finds.
    QDirIterator it(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    std::vector<WorkItem> found;
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo e = it.fileInfo();
        // Folder runs keep the searched root as their source and their path relative to it as
        // their member. Each archive found is a source of its own. Symbolically linked folders are
        // not taken as runs.
        if (e.isDir() && !e.isSymLink() && isRunFolder(entry))
            found.push_back({WorkItem::Kind::RunFolder, path, entry, root.relativeFilePath(entry), {}});
        else if (e.isFile() && isArchiveName(entry))
            found.push_back({WorkItem::Kind::Archive, entry, entry, {}, {}});
    }
    // Sorting by path makes the item order independent of the file system's listing order. Items
    // found earlier stay ahead of these.
    std::sort(found.begin(), found.end(), [](const WorkItem &a, const WorkItem &b) { return a.path < b.path; });
    items.insert(items.end(), found.begin(), found.end());
}

class Workers {
public:
    Workers(const DatabaseAddress &address, std::vector<WorkItem> items, const AddProgress &progress,
            const RemoteAccess &remote)
        : m_address(address), m_items(std::move(items)), m_progress(progress), m_remote(remote)
    {
    }

    // Remote locations are listed before sizes are taken, so their archives are ordered by size as
    // well.
    AddOutcome run(int jobs)
    {
        listRemoteLocations();
        largestFirst();
        // jobs is clamped to the range 1 to the item count: 8 jobs for 3 items start 2 extra
        // threads, and 0 jobs or no items leave the calling thread working alone.
        const int count = std::max(1, std::min<int>(jobs, static_cast<int>(m_items.size())));
        std::vector<BackgroundWork> threads;
        for (int i = 1; i < count; ++i)
            threads.emplace_back([this](std::stop_token) { work(); });
        work();
        for (BackgroundWork &t : threads)
            t.join();
        // The error is rethrown only after every thread has joined, so no thread still uses this
        // object.
        if (m_error)
            std::rethrow_exception(m_error);
        // Failures arrive in completion order; sorting them by source makes the outcome
        // independent of thread timing.
        std::sort(m_outcome.failed.begin(), m_outcome.failed.end(),
                  [](const FailedSource &a, const FailedSource &b) { return a.source < b.source; });
        return m_outcome;
    }

private:
    void work()
    {
        try {
            // Each worker opens its own connection. If opening fails, the catch below stops the
            // whole run.
            std::optional<IndexStore> store(std::in_place, m_address);
            // fetch_add hands each index to exactly one worker. After a fatal error m_next is set
            // to the item count, so the other workers take no further item.
            for (std::size_t i = m_next++; i < m_items.size(); i = m_next++) {
                const WorkItem &item = m_items[i];
                int added = 0, skipped = 0;
                QString error;
                // The loop repeats only when the connection itself broke; any other error leaves
                // it with the error recorded.
                for (int attempt = 0;; ++attempt) {
                    error.clear();
                    try {
                        if (!store)
                            store.emplace(m_address);
                        // Failed items also pass through here, so their error is written to the
                        // failures table.
                        if (item.kind == WorkItem::Kind::Failed)
                            error = item.error;
                        else
                            addItem(*store, item, i, added, skipped);
                        break;
                    } catch (const IndexError &e) {
                        error = e.message();
                    } catch (const std::exception &e) {
                        error = QString::fromLocal8Bit(e.what());
                    }
                    // A database connection that broke under the source is made again and the
                    // source written once more (its runs commit whole, so nothing is doubled);
                    // the source's own faults are recorded.
                    if (store && store->connectionAlive())
                        break;
                    store.reset();
                    std::unique_lock lock(m_mutex);
                    // With retries set to 3, attempts 0, 1 and 2 each back off, and a fourth lost
                    // connection throws. With 0 retries, the first lost connection throws. A
                    // stopping run throws at once.
                    if (attempt >= m_remote.retry.retries || !backOff(lock, attempt))
                        throw IndexError(QStringLiteral("Lost the connection to the run index: ") + error);
                }
                // Here store holds a connection: a reset one is either opened again by the next
                // attempt or the loop has thrown.
                if (!error.isEmpty())
                    store->recordFailure(item.source, error);
                // Every item is reported, failed or not, so the done count reaches the total.
                report(item, added, skipped, error);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_next = m_items.size(); // the others stop after their current source
            m_stopping = true;
            // Wakes workers waiting in backOff so they stop instead of sleeping out their delay.
            m_wake.notify_all();
        }
    }

    // Waits before a new try (`attempt` counts from 0); false when the run is stopping.
    bool backOff(std::unique_lock<std::mutex> &lock, int attempt)
    {
        // The wait doubles with each attempt: attempts 0, 1 and 2 wait 1, 2 and 4 times firstWait.
        // The shift is capped at 16.
        const auto wait = m_remote.retry.firstWait * (1 << std::min(attempt, 16));
        // Returns early once another worker sets m_stopping. The caller must hold m_mutex through
        // lock.
        m_wake.wait_for(lock, wait, [this] { return m_stopping; });
        return !m_stopping;
    }

    // Calls the support server, making a lost connection again: the retry policy's new
    // connections with growing waits, or one without waiting once an earlier call gave up.
    void withServer(const std::function<void()> &call)
    {
        std::unique_lock lock(m_serverMutex);
        // After an earlier call gave up, only one new connection is tried, without waiting, so
        // later calls to a dead server fail quickly instead of each waiting out the full policy.
        const int retries = m_serverGaveUp ? 1 : m_remote.retry.retries;
        for (int attempt = 0;; ++attempt) {
            try {
                if (m_serverLost) {
                    // The reconnect happens only after a ServerLost, and before the call is made
                    // again.
                    m_remote.server->reconnect();
                    m_serverLost = false;
                }
                call();
                // A success clears the given-up state, so later calls get the full retry policy
                // again.
                m_serverGaveUp = false;
                return;
            } catch (const ServerLost &e) {
                m_serverLost = true;
                if (attempt >= retries) {
                    m_serverGaveUp = true;
                    // attempt counts the new connections tried after the first call.
                    throw IndexError(e.message() + QStringLiteral("\n(no connection after %1 new tries)").arg(attempt));
                }
            }
            // The wait holds m_serverMutex as well, so other callers of the server queue behind
            // it.
            if (!m_serverGaveUp) {
                std::unique_lock wait(m_mutex);
                if (!backOff(wait, attempt))
                    throw IndexError(QStringLiteral("Stopped"));
            }
        }
    }

    // The workers take the largest sources first: the last ones taken are small, so no worker
    // is left reading one big archive alone while the others wait at the end.
    void largestFirst()
    {
        // Folders and failed items weigh 0; the stable sort keeps their given order after all
        // archives of nonzero size.
        std::vector<std::pair<qint64, std::size_t>> sizes;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const WorkItem &item = m_items[i];
            // A local archive's size comes from the file system, a remote archive's from the
            // server's listing.
            const qint64 size = item.kind == WorkItem::Kind::Archive         ? QFileInfo(item.path).size()
                                : item.kind == WorkItem::Kind::RemoteArchive ? static_cast<qint64>(item.archive.size)
                                                                             : 0;
            sizes.emplace_back(size, i);
        }
        std::stable_sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::vector<WorkItem> items;
        items.reserve(m_items.size());
        for (const auto &[size, i] : sizes)
            items.push_back(std::move(m_items[i]));
        m_items = std::move(items);
    }

    // Replaces each remote location by its archives, or records it as failed.
    void listRemoteLocations()
    {
        std::vector<WorkItem> items;
        for (WorkItem &item : m_items) {
            if (item.kind != WorkItem::Kind::RemoteLocation) {
                items.push_back(std::move(item));
                continue;
            }
            // Without a server, each remote location becomes a failed item.
            if (!m_remote.server) {
                items.push_back({WorkItem::Kind::Failed, item.source, {}, {}, QStringLiteral("No support server")});
                continue;
            }
            try {
                std::vector<ServerArchive> archives;
                // Any IndexError from listing, including a give-up by withServer, fails only this
                // location.
                withServer([&] { archives = m_remote.server->archives(item.path); });
                for (ServerArchive &a : archives)
                    items.push_back({WorkItem::Kind::RemoteArchive, a.source(), {}, {}, {}, std::move(a)});
            } catch (const IndexError &e) {
                items.push_back({WorkItem::Kind::Failed, item.source, {}, {}, e.message()});
            }
        }
        m_items = std::move(items);
    }

    void addItem(IndexStore &store, const WorkItem &item, std::size_t number, int &added, int &skipped)
    {
        if (item.kind == WorkItem::Kind::RemoteArchive) {
            // A temporary copy, indexed as a local archive under the server's name.
            const QString local = m_temp.filePath(QStringLiteral("archive-%1.zip").arg(number));
            // The destructor removes the copy on every way out, including throws from download or
            // indexing.
            struct Remove {
                QString path;
                ~Remove() { QFile::remove(path); }
            } remove{local};
            withServer([&] { m_remote.server->download(item.archive, local); });
            try {
                // Errors that name the temporary path are reworded to name the server's source
                // instead.
                addArchive(store, item.source, local, added, skipped);
            } catch (const IndexError &e) {
                throw IndexError(QString(e.message()).replace(local, item.source));
            }
            return;
        }
        if (item.kind == WorkItem::Kind::Archive) {
            addArchive(store, item.source, item.path, added, skipped);
            return;
        }
        SourceContent content = readRunFolder(item.path, item.member);
        // Content already indexed with the same hash, size and current record version is not read
        // again; its runs count as skipped.
        if (const std::optional<int> runs = store.indexedRuns(content.hash, content.size)) {
            skipped = *runs;
            return;
        }
        write(store, item.source, IndexStore::Place::RunFolder, content, added);
    }

    static void addArchive(IndexStore &store, const QString &source, const QString &path, int &added, int &skipped)
    {
        QString hash;
        long long size = 0;
        // The archive is hashed first, so content that is already indexed is never unpacked or
        // summarised.
        hashFile(path, hash, size);
        if (const std::optional<int> runs = store.indexedRuns(hash, size)) {
            skipped = *runs;
            return;
        }
        SourceContent content = readArchive(path);
        content.hash = hash;
        content.size = size;
        write(store, source, IndexStore::Place::Archive, content, added);
    }

    static void write(IndexStore &store, const QString &source, IndexStore::Place place, const SourceContent &content,
                      int &added)
    {
        // Every run is summarised before the store is touched, so addSource writes the whole
        // source in one transaction.
        std::vector<RunRecord> records;
        for (const SourceContent::Run &run : content.runs) {
            RunRecord r = summarizeRun(run.folder, run.searchFolder, *content.files);
            r.source = source;
            r.run = run.member;
            r.contentHash = content.hash;
            r.contentSize = content.size;
            records.push_back(std::move(r));
        }
        store.addSource(source, place, content.hash, content.size, records);
        // added is set only after addSource returns, so a failed write reports no runs added.
        added = static_cast<int>(records.size());
    }

    void report(const WorkItem &item, int added, int skipped, const QString &error)
    {
        // Totals, m_done and the progress callback share m_mutex, so progress calls come one at a
        // time and done rises by one with each call.
        std::lock_guard lock(m_mutex);
        m_outcome.added += added;
        m_outcome.skipped += skipped;
        if (!error.isEmpty())
            m_outcome.failed.push_back({item.source, error});
        ++m_done;
        if (m_progress)
            m_progress(m_done, static_cast<int>(m_items.size()), item.source);
    }

    const DatabaseAddress m_address;
    std::vector<WorkItem> m_items;
    // Held by reference: the caller's callback has to outlive run(), which it does within
    // addToIndex.
    const AddProgress &m_progress;
    const RemoteAccess m_remote;
    // Created when the Workers object is made; it is removed, with its contents, when that object
    // is destroyed.
    QTemporaryDir m_temp;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_wake; // the run is stopping: waits before new tries end
    // Guarded by m_mutex and watched by m_wake.
    bool m_stopping = false;
    std::mutex m_serverMutex; // one call to the server at a time
    // This flag and m_serverGaveUp are guarded by m_serverMutex.
    bool m_serverLost = false;
    bool m_serverGaveUp = false;
    AddOutcome m_outcome;
    int m_done = 0;
    std::exception_ptr m_error;
};

} // namespace

AddOutcome addToIndex(const DatabaseAddress &address, const QStringList &sources, int jobs, const AddProgress &progress,
                      const RemoteAccess &remote)
{
    {
        // Opening the store migrates the schema. Doing this once, before any worker, keeps workers
        // from migrating at the same time, and an unreachable database raises here before any
        // source is read.
        IndexStore store(address); // opened and brought up to date once, before the workers
    }
    std::vector<WorkItem> items;
    for (const QString &source : sources)
        expand(source, items);
    // The Workers object is a temporary: its threads have all joined before run() returns.
    return Workers(address, std::move(items), progress, remote).run(jobs);
}

} // namespace runscope::index
