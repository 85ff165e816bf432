#pragma once
// Jobs run by the loader's thread and one more: each job has its turn on the loader's
// thread, and the second thread starts later jobs before their turn. Only pure parsing goes
// in a job; what the user sees (status texts, prompts, the run's slots) stays at the turn.

#include "base/backgroundwork.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <vector>

namespace runscope {

class ParseAhead {
public:
    // The second thread starts at once, unless the machine has a single core.
    explicit ParseAhead(std::vector<std::function<void()>> jobs);
    // Starts no further job and waits for any still running.
    ~ParseAhead();
    ParseAhead(const ParseAhead &) = delete;
    ParseAhead &operator=(const ParseAhead &) = delete;

    // Job k's turn: done when this returns. Runs it here unless the other thread has it;
    // while that one finishes it, this thread takes later jobs nobody has started. Rethrows
    // what the job threw.
    void finish(std::size_t k);
    // The load stopped: jobs not yet started are dropped.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }

private:
    enum : int { kFree, kRunning, kDone };
    bool claim(std::size_t k);
    void run(std::size_t k);
    bool done(std::size_t k) const { return m_state[k].load(std::memory_order_acquire) == kDone; }
    void work(std::stop_token stop);

    std::vector<std::function<void()>> m_jobs;
    std::vector<std::exception_ptr> m_errors;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::condition_variable m_finished;
    BackgroundWork m_worker; // last: stopped and joined before the jobs go
};

} // namespace runscope
