/*
 * Answers index queries on one background thread for the owner's thread. ask stores the request
 * and raises m_latest under the mutex. The worker thread wakes, copies the newest request and runs
 * it, emitting computed for each page of runs and once more for the last answer. Between rows it
 * checks whether a newer ticket or a stop has arrived, and ends early if so. computed is queued to
 * deliver on the owner's thread, which drops answers whose ticket is no longer the latest and
 * sends pages through paged and last answers through answered.
 */
#include "indexqueries.h"

#include "indexerror.h"

#include <optional>
#include <utility>

namespace runscope::index {

IndexQueries::IndexQueries(DatabaseAddress address, QObject *parent) : QObject(parent), m_address(std::move(address))
{
    // Queued because computed is emitted on the query thread while deliver must run on the owner's
    // thread.
    connect(this, &IndexQueries::computed, this, &IndexQueries::deliver, Qt::QueuedConnection);
    m_thread = BackgroundWork([this](std::stop_token stop) { work(stop); },
                              [this] {
                                  // Notifying under the mutex ensures the worker is either about
                                  // to check stop_requested or already waiting, so the stop cannot
                                  // be missed.
                                  const std::lock_guard lock(m_mutex);
                                  m_wake.notify_all();
                              });
}

IndexQueries::~IndexQueries()
{
    m_thread.stop();
}

std::uint64_t IndexQueries::ask(IndexRequest request)
{
    const std::lock_guard lock(m_mutex);
    m_pending = std::move(request);
    // Tickets count up from 1; 0 is the value of taken and m_answered before any request.
    const std::uint64_t ticket = m_latest.load() + 1;
    m_latest.store(ticket);
    m_wake.notify_all();
    return ticket;
}

void IndexQueries::work(std::stop_token stop)
{
    std::optional<IndexStore> store; // opened here: the connection belongs to this thread
    std::uint64_t taken = 0;
    for (;;) {
        IndexRequest request;
        std::uint64_t ticket = 0;
        {
            std::unique_lock lock(m_mutex);
            // Several requests made while one runs collapse into one: only the newest pending
            // request is run.
            m_wake.wait(lock, [&] { return stop.stop_requested() || m_latest.load() != taken; });
            if (stop.stop_requested())
                return;
            ticket = taken = m_latest.load();
            request = m_pending;
        }
        // Checked for each row and before the trend, so a superseded query stops reading as soon
        // as a newer ticket exists.
        const auto abandoned = [&] { return stop.stop_requested() || m_latest.load() != ticket; };
        IndexAnswer answer;
        answer.ticket = ticket;
        try {
            if (!store)
                store.emplace(m_address);
            if (m_started)
                m_started(ticket);
            if (request.find) {
                bool first = true;
                store->findPages(
                    request.condition, request.order, kFirstPage, kPageSize,
                    [&](std::vector<FoundRun> &&page) {
                        if (abandoned())
                            return;
                        IndexAnswer part;
                        part.ticket = ticket;
                        part.found = true;
                        // Only the request's first page is flagged; the owner then drops the runs
                        // of earlier requests.
                        part.firstPage = std::exchange(first, false);
                        part.runs = std::move(page);
                        part.done = false;
                        Q_EMIT computed(part);
                    },
                    abandoned);
            }
            if (!request.trendColumn.isEmpty() && !abandoned()) {
                answer.trend = store->trend(request.trendColumn, request.condition, abandoned);
                answer.trended = true;
            }
        } catch (const IndexError &e) {
            // The error answer is marked done with nothing found; any pages already emitted stay
            // as the only result.
            answer = IndexAnswer{ticket, false, false, {}, true, false, {}, e.message()};
            store.reset(); // the connection may be what failed: a fresh one next time
        } catch (const std::exception &e) {
            answer = IndexAnswer{ticket, false, false, {}, true, false, {}, QString::fromLocal8Bit(e.what())};
            store.reset();
        }
        // A superseded request emits no last answer.
        if (!abandoned())
            Q_EMIT computed(answer);
    }
}

void IndexQueries::deliver(const IndexAnswer &answer)
{
    if (answer.ticket != m_latest.load())
        return; // a newer request was made meanwhile
    if (!answer.done) {
        Q_EMIT paged(answer);
        return;
    }
    // m_answered catches up with m_latest, so busy() turns false.
    m_answered = answer.ticket;
    Q_EMIT answered(answer);
}

} // namespace runscope::index
