#pragma once
// The one way this program works in the background: a thread that is asked to stop and
// joined when its owner goes, so no thread outlives what it works on. The work receives a
// stop token and checks it in its waits' conditions; a work that sleeps gives a `wake`
// that notifies its sleep (under the sleep's mutex), called right after the stop request,
// so asking it to stop wakes it at once. (No std::stop_callback: the standard library's
// removal of one races with a concurrent stop request.) The work must not let an exception
// escape (it would end the program): it hands what it throws to its owner.

#include <concepts>
#include <functional>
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
    // As above, with the call that wakes the work's sleep when it is asked to stop.
    template <class Work>
    requires std::invocable<Work, std::stop_token> BackgroundWork(Work &&work, std::function<void()> wake)
        : m_wake(std::move(wake)), m_thread(std::forward<Work>(work))
    {
    }
    // Asks the work to stop and waits for it to end.
    ~BackgroundWork() { stop(); }
    BackgroundWork(BackgroundWork &&) noexcept = default;
    BackgroundWork &operator=(BackgroundWork &&other) noexcept
    {
        stop();
        m_wake = std::move(other.m_wake);
        m_thread = std::move(other.m_thread);
        return *this;
    }

    bool running() const { return m_thread.joinable(); }
    // Asks the work to stop and waits for it to end; nothing when none runs.
    void stop()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            if (m_wake)
                m_wake();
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
    std::function<void()> m_wake;
    std::jthread m_thread;
};

} // namespace runscope
