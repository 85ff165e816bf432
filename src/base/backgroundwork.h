#pragma once
// The one way this program works in the background: a thread that is asked to stop and
// joined when its owner goes, so no thread outlives what it works on. The work receives a
// stop token; its waits use std::condition_variable_any with that token, so asking it to
// stop wakes it at once. The work must not let an exception escape (it would end the
// program): it hands what it throws to its owner.

#include <concepts>
#include <stop_token>
#include <thread>
#include <utility>

namespace runscope {

class BackgroundWork {
public:
    BackgroundWork() = default;
    // Starts `work(std::stop_token)` on a thread of its own.
    template <class Work>
    requires std::invocable<Work, std::stop_token>
    explicit BackgroundWork(Work &&work) : m_thread(std::forward<Work>(work)) {}
    // Asks the work to stop and waits for it to end.
    ~BackgroundWork() { stop(); }
    BackgroundWork(BackgroundWork &&) noexcept = default;
    BackgroundWork &operator=(BackgroundWork &&other) noexcept
    {
        stop();
        m_thread = std::move(other.m_thread);
        return *this;
    }

    bool running() const { return m_thread.joinable(); }
    // Asks the work to stop and waits for it to end; nothing when none runs.
    void stop()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }
    // Waits for the work to end on its own; nothing when none runs.
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::jthread m_thread;
};

} // namespace runscope
