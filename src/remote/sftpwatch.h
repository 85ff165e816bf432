#pragma once
// Keeps an SFTP operation from hanging: libssh's reads wait for ever on a server that stops
// answering (its time-out covers connecting only), so a watch runs beside each operation and
// ends it when nothing moved for the stall time or when the operation is cancelled. It
// sleeps until one of those can have happened: the deadline, or the cancel flag being set.

#include "base/backgroundwork.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace runscope {

// A cancel request that may come from any thread and wakes whoever waits for it.
class CancelFlag {
public:
    void set();
    void reset() { m_set.store(false); }
    bool isSet() const { return m_set.load(); }
    // Waits until the flag is set, `stop` is asked or `deadline` passes; true when set.
    bool waitUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline) const;
    // Wakes every waiter to look again (after its stop was asked).
    void wakeWaiters() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    std::atomic<bool> m_set{false};
};

class SftpWatch {
public:
    using Clock = std::chrono::steady_clock;
    // Calls `expire(stalled)` once, on the watch's thread, when `cancel` is set (stalled
    // false) or nothing moved for `stall` (stalled true); nothing once the watch is gone.
    SftpWatch(std::chrono::seconds stall, const CancelFlag &cancel, std::function<void(bool stalled)> expire);
    SftpWatch(const SftpWatch &) = delete;
    SftpWatch &operator=(const SftpWatch &) = delete;

    // The operation made progress: the stall time counts from now.
    void moved() { m_last.store(Clock::now().time_since_epoch().count()); }

private:
    void run(std::stop_token stop);
    Clock::time_point deadline() const { return Clock::time_point(Clock::duration(m_last.load())) + m_stall; }

    const Clock::duration m_stall;
    const CancelFlag &m_cancel;
    const std::function<void(bool)> m_expire;
    std::atomic<Clock::rep> m_last;
    BackgroundWork m_thread; // last: stopped and joined before the rest goes
};

} // namespace runscope
