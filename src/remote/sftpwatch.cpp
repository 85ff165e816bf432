#include "sftpwatch.h"

namespace runscope {

void CancelFlag::set()
{
    {
        // Under the lock: a waiter between its look at the flag and its sleep cannot miss it.
        const std::lock_guard lock(m_mutex);
        m_set.store(true);
    }
    m_wake.notify_all();
}

bool CancelFlag::waitUntil(std::stop_token stop, std::chrono::steady_clock::time_point deadline) const
{
    std::unique_lock lock(m_mutex);
    m_wake.wait_until(lock, deadline, [&] { return m_set.load() || stop.stop_requested(); });
    return m_set.load();
}

void CancelFlag::wakeWaiters() const
{
    {
        const std::lock_guard lock(m_mutex);
    }
    m_wake.notify_all();
}

SftpWatch::SftpWatch(std::chrono::seconds stall, const CancelFlag &cancel, std::function<void(bool stalled)> expire)
    : m_stall(std::chrono::duration_cast<Clock::duration>(stall)), m_cancel(cancel), m_expire(std::move(expire)),
      m_last(Clock::now().time_since_epoch().count()),
      m_thread([this](std::stop_token stop) { run(stop); }, [this] { m_cancel.wakeWaiters(); })
{
}

void SftpWatch::run(std::stop_token stop)
{
    for (;;) {
        const bool cancelled = m_cancel.waitUntil(stop, deadline());
        if (stop.stop_requested())
            return; // the operation ended first
        if (cancelled || Clock::now() >= deadline()) {
            m_expire(!cancelled);
            return;
        }
        // Something moved while the watch slept: sleep until the new deadline.
    }
}

} // namespace runscope
