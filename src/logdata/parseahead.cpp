/*
 * Runs the jobs in order on the calling thread while a background worker walks the same list from
 * the start and runs any job it claims first. A job's state moves from free to running to done
 * through one compare-exchange, so one thread alone runs it. finish(k) waits on the mutex and
 * condition variable until job k is done, then rethrows what run stored for it.
 */
#include "parseahead.h"

#include <thread>

namespace runscope {

ParseAhead::ParseAhead(std::vector<std::function<void()>> jobs)
    : m_jobs(std::move(jobs)), m_errors(m_jobs.size()), m_state(new std::atomic<int>[m_jobs.size()])
{
    for (std::size_t k = 0; k < m_jobs.size(); ++k)
        m_state[k].store(kFree, std::memory_order_relaxed);
    // With one job or one core no worker starts, and finish ends up running every job itself.
    if (m_jobs.size() > 1 && std::thread::hardware_concurrency() > 1)
        m_worker = BackgroundWork([this](std::stop_token stop) { work(stop); });
}

ParseAhead::~ParseAhead()
{
    // Cancelling first keeps the worker's loop from claiming another job before stop() is called.
    cancel();
    m_worker.stop();
}

bool ParseAhead::claim(std::size_t k)
{
    int expected = kFree;
    return m_state[k].compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void ParseAhead::run(std::size_t k)
{
    try {
        m_jobs[k]();
    } catch (...) {
        m_errors[k] = std::current_exception();
    }
    m_jobs[k] = nullptr; // what the job holds goes with it
    {
        // The store is made under the mutex so a waiter in finish cannot test done(k), miss the
        // change and then sleep through the notify.
        const std::lock_guard lock(m_mutex);
        m_state[k].store(kDone, std::memory_order_release);
    }
    m_finished.notify_all();
}

void ParseAhead::work(std::stop_token stop)
{
    for (std::size_t k = 0; k < m_jobs.size() && !m_cancelled.load(std::memory_order_relaxed) && !stop.stop_requested();
         ++k)
        if (claim(k))
            run(k);
}

void ParseAhead::finish(std::size_t k)
{
    while (!done(k)) {
        if (claim(k)) {
            run(k);
            break;
        }
        // The other thread has it: help with a later job rather than wait idle.
        bool helped = false;
        for (std::size_t j = k + 1; j < m_jobs.size() && !helped && !m_cancelled.load(std::memory_order_relaxed); ++j)
            if (claim(j)) {
                run(j);
                helped = true;
            }
        // No later job was free, so sleep until job k is done; the outer loop then ends on
        // done(k).
        if (!helped) {
            std::unique_lock lock(m_mutex);
            m_finished.wait(lock, [&] { return done(k); });
        }
    }
    if (m_errors[k])
        std::rethrow_exception(m_errors[k]);
}

} // namespace runscope
