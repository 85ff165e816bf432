#include "indexer.h"

#include "indexerror.h"
#include "runsummary.h"
#include "sourcefiles.h"

#include "base/backgroundwork.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>

namespace runscope::index {

namespace {

struct WorkItem {
    enum class Kind { Archive, RunFolder, Failed } kind = Kind::Failed;
    QString source; // as reported and stored
    QString path;   // the archive or the run folder
    QString member; // the run folder inside the source (folder runs)
    QString error;  // Failed
};

bool isArchiveName(const QString &path)
{
    return path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive);
}

void expand(const QString &given, std::vector<WorkItem> &items)
{
    if (given.startsWith(QLatin1String("remote:"))) {
        items.push_back({WorkItem::Kind::Failed, given, {}, {}, QStringLiteral("Remote sources are not indexed yet")});
        return;
    }
    const QFileInfo info(given);
    const QString path = info.absoluteFilePath();
    if (!info.exists()) {
        items.push_back({WorkItem::Kind::Failed, path, {}, {}, QStringLiteral("No such file or folder")});
        return;
    }
    if (info.isFile()) {
        if (isArchiveName(path))
            items.push_back({WorkItem::Kind::Archive, path, path, {}, {}});
        else
            items.push_back({WorkItem::Kind::Failed, path, {}, {}, QStringLiteral("Not a run folder or zip archive")});
        return;
    }
    if (isRunFolder(path)) {
        items.push_back({WorkItem::Kind::RunFolder, path, path, QString(), {}});
        return;
    }
    // A folder searched for runs and archives.
    const QDir root(path);
    QDirIterator it(path, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    std::vector<WorkItem> found;
    while (it.hasNext()) {
        const QString entry = it.next();
        const QFileInfo e = it.fileInfo();
        if (e.isDir() && !e.isSymLink() && isRunFolder(entry))
            found.push_back({WorkItem::Kind::RunFolder, path, entry, root.relativeFilePath(entry), {}});
        else if (e.isFile() && isArchiveName(entry))
            found.push_back({WorkItem::Kind::Archive, entry, entry, {}, {}});
    }
    std::sort(found.begin(), found.end(), [](const WorkItem &a, const WorkItem &b) { return a.path < b.path; });
    items.insert(items.end(), found.begin(), found.end());
}

class Workers {
public:
    Workers(const DatabaseAddress &address, std::vector<WorkItem> items, const AddProgress &progress)
        : m_address(address), m_items(std::move(items)), m_progress(progress)
    {
    }

    AddOutcome run(int jobs)
    {
        const int count = std::max(1, std::min<int>(jobs, static_cast<int>(m_items.size())));
        std::vector<BackgroundWork> threads;
        for (int i = 1; i < count; ++i)
            threads.emplace_back([this](std::stop_token) { work(); });
        work();
        for (BackgroundWork &t : threads)
            t.join();
        if (m_error)
            std::rethrow_exception(m_error);
        std::sort(m_outcome.failed.begin(), m_outcome.failed.end(),
                  [](const FailedSource &a, const FailedSource &b) { return a.source < b.source; });
        return m_outcome;
    }

private:
    void work()
    {
        try {
            IndexStore store(m_address);
            for (std::size_t i = m_next++; i < m_items.size(); i = m_next++) {
                const WorkItem &item = m_items[i];
                int added = 0, skipped = 0;
                QString error;
                try {
                    if (item.kind == WorkItem::Kind::Failed)
                        error = item.error;
                    else
                        addItem(store, item, added, skipped);
                } catch (const IndexError &e) {
                    error = e.message();
                } catch (const std::exception &e) {
                    error = QString::fromLocal8Bit(e.what());
                }
                if (!error.isEmpty())
                    store.recordFailure(item.source, error);
                report(item, added, skipped, error);
            }
        } catch (...) {
            std::lock_guard lock(m_mutex);
            if (!m_error)
                m_error = std::current_exception();
            m_next = m_items.size(); // the others stop after their current source
        }
    }

    static void addItem(IndexStore &store, const WorkItem &item, int &added, int &skipped)
    {
        SourceContent content;
        if (item.kind == WorkItem::Kind::Archive) {
            QString hash;
            long long size = 0;
            hashFile(item.path, hash, size);
            if (const std::optional<int> runs = store.indexedRuns(hash, size)) {
                skipped = *runs;
                return;
            }
            content = readArchive(item.path);
            content.hash = hash;
            content.size = size;
        } else {
            content = readRunFolder(item.path, item.member);
            if (const std::optional<int> runs = store.indexedRuns(content.hash, content.size)) {
                skipped = *runs;
                return;
            }
        }
        std::vector<RunRecord> records;
        for (const SourceContent::Run &run : content.runs) {
            RunRecord r = summarizeRun(run.folder, run.searchFolder, *content.files);
            r.source = item.source;
            r.run = run.member;
            r.contentHash = content.hash;
            r.contentSize = content.size;
            records.push_back(std::move(r));
        }
        store.addSource(item.source,
                        item.kind == WorkItem::Kind::Archive ? IndexStore::Place::Archive
                                                             : IndexStore::Place::RunFolder,
                        content.hash, content.size, records);
        added = static_cast<int>(records.size());
    }

    void report(const WorkItem &item, int added, int skipped, const QString &error)
    {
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
    const std::vector<WorkItem> m_items;
    const AddProgress &m_progress;
    std::atomic<std::size_t> m_next{0};
    std::mutex m_mutex;
    AddOutcome m_outcome;
    int m_done = 0;
    std::exception_ptr m_error;
};

} // namespace

AddOutcome addToIndex(const DatabaseAddress &address, const QStringList &sources, int jobs, const AddProgress &progress)
{
    {
        IndexStore store(address); // opened and brought up to date once, before the workers
    }
    std::vector<WorkItem> items;
    for (const QString &source : sources)
        expand(source, items);
    return Workers(address, std::move(items), progress).run(jobs);
}

} // namespace runscope::index
