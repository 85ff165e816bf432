#include "passgate.h"

namespace runscope {

void PassGate::Open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

void PassGate::Wake()
{
    // Taking the lock orders the flag's store before the waiter's next look.
    std::lock_guard lock(m_mutex);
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

void PassGate::SetOnEntered(std::function<void()> onEntered)
{
    std::lock_guard lock(m_mutex);
    m_onEntered = std::move(onEntered);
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
    if (m_onEntered)
        m_onEntered();
    // The thread wakes the gate after setting the cancel flag.
    m_changed.wait(lock, [&] { return m_open || cancel.load(); });
    return m_open;
}

} // namespace runscope
