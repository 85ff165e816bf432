#pragma once
// A test seam of the drawing threads: a pass given a gate waits at its start, holding its
// layer as a real pass does, until the gate opens or the pass is cancelled, and the gate
// records which passes came. Lets a test close or hide a window while a pass is certainly
// running, without sleeping. Thread-safe; it must outlive the threads that use it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace runscope {

class PassGate {
public:
    struct Entry {
        int channel;
        std::uint64_t token;
        friend bool operator==(const Entry &, const Entry &) = default;
    };

    explicit PassGate(bool open = false) : m_open(open) {}

    void Open();
    void Close();
    // A pass waiting here looks at its cancel flag (set before this call).
    void Wake();
    // Waits until `count` passes in all have come to the gate; false on timeout.
    bool WaitEntered(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::vector<Entry> Entered() const;
    // Called on the drawing thread, under the gate's lock, as each pass comes (a test's
    // waiting thread wakes on it). Empty: nothing.
    void SetOnEntered(std::function<void()> onEntered);

    // Drawing thread: records the pass and waits while the gate is closed. False when the
    // pass was cancelled while it waited (it must then stop).
    bool Pass(int channel, std::uint64_t token, const std::atomic<bool> &cancel);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open;
    std::vector<Entry> m_entered;
    std::function<void()> m_onEntered;
};

} // namespace runscope
