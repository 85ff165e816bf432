#pragma once
// The run index asked in the background for a window, so that a find over a hundred
// thousand runs never stalls it. One thread with a connection of its own (a Qt SQL
// connection belongs to the thread that opened it) answers the newest request; a newer
// request supersedes an older one, which stops at its next row, and an answer that comes
// after a newer request was made is dropped. The runs found come in pages as the database
// delivers them, sorted by the database in the order asked for, so the first rows show soon
// and neither side sorts or holds a whole result at once. Answers reach the owner's thread
// through a queued signal. Destroying the object stops the thread: a query under way ends
// at its next row. Widget-free.

#include "indexstore.h"

#include "base/backgroundwork.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace runscope::index {

struct IndexRequest {
    RunCondition condition;
    bool find = true;    // the runs
    RunOrder order;      // ... in this order
    QString trendColumn; // one channel statistic per run (statisticColumn); "" for none
};

struct IndexAnswer {
    std::uint64_t ticket = 0;
    bool found = false;     // `runs` holds the next page of the runs found
    bool firstPage = false; // ... the first one: the runs of earlier requests go
    std::vector<FoundRun> runs;
    bool done = true; // the request's last answer; the pages before it have it false
    bool trended = false;
    std::vector<TrendPoint> trend;
    QString error; // the request failed (the pages before it are all it found)
};

class IndexQueries : public QObject {
    Q_OBJECT
public:
    explicit IndexQueries(DatabaseAddress address, QObject *parent = nullptr);
    ~IndexQueries() override;

    // Supersedes every earlier request; its ticket.
    std::uint64_t ask(IndexRequest request);
    // Runs in the first page and in each one after it.
    static constexpr int kFirstPage = 200;
    static constexpr int kPageSize = 4000;

    // True from a request until its last answer (owner's thread).
    bool busy() const { return m_answered != m_latest.load(); }
    // Tests: called on the query thread with the ticket as each request's query starts.
    void setStartedHook(std::function<void(std::uint64_t)> hook) { m_started = std::move(hook); }

Q_SIGNALS:
    // A page of the runs the newest request finds, before its last answer (owner's thread).
    void paged(const runscope::index::IndexAnswer &answer);
    // The newest request's last answer, on the owner's thread.
    void answered(const runscope::index::IndexAnswer &answer);
    // The query thread's answers on their way (queued to the owner's thread).
    void computed(const runscope::index::IndexAnswer &answer);

private:
    void work(std::stop_token stop);
    void deliver(const IndexAnswer &answer);

    const DatabaseAddress m_address;
    std::function<void(std::uint64_t)> m_started;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    IndexRequest m_pending; // under m_mutex
    std::atomic<std::uint64_t> m_latest{0};
    std::uint64_t m_answered = 0;
    BackgroundWork m_thread; // last: stopped before the rest goes
};

} // namespace runscope::index
