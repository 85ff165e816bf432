#include "passgate.h"

namespace runscope {

void PassGate::Open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

void PassGate::Close()
{
    std::lock_guard lock(m_mutex);
    m_open = false;
}

bool PassGate::WaitEntered(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_entered.size() >= count; });
}

std::vector<PassGate::Entry> PassGate::Entered() const
{
    std::lock_guard lock(m_mutex);
    return m_entered;
}

bool PassGate::Pass(int channel, std::uint64_t token, const std::atomic<bool> &cancel)
{
    std::unique_lock lock(m_mutex);
    m_entered.push_back(Entry{channel, token});
    m_changed.notify_all();
    // A cancel only sets the flag, it does not signal the gate: look at it every millisecond.
    while (!m_open) {
        if (cancel.load())
            return false;
        m_changed.wait_for(lock, std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace runscope
