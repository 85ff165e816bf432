#pragma once
// Calls from a background work to the object that owns it, run on the owner's thread in
// the order they were made. `tell` queues a call and goes on; `ask` queues one and waits
// for its answer, or until the work is asked to stop (then false), so an owner that stops
// its work never waits on a work that waits on it. Give `wake` to the BackgroundWork as
// its wake call. Thread-safe; `runQueued` and `drop` on the owner's thread only.

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

namespace runscope {

class OwnerCalls {
public:
    explicit OwnerCalls(QObject *owner) : m_owner(owner) {}

    void tell(std::function<void()> call)
    {
        bool first = false;
        {
            std::lock_guard lock(m_mutex);
            first = m_calls.empty();
            m_calls.push_back(std::move(call));
        }
        // One posted event runs every call queued until it arrives.
        if (first)
            QMetaObject::invokeMethod(
                m_owner, [this] { runQueued(); }, Qt::QueuedConnection);
    }

    bool ask(std::function<bool()> call, std::stop_token stop)
    {
        struct Answer {
            bool given = false;
            bool value = false;
        };
        auto answer = std::make_shared<Answer>();
        tell([this, call = std::move(call), answer] {
            const bool value = call();
            std::lock_guard lock(m_mutex);
            answer->value = value;
            answer->given = true;
            m_answered.notify_all();
        });
        std::unique_lock lock(m_mutex);
        m_answered.wait(lock, [&] { return answer->given || stop.stop_requested(); });
        return answer->given && answer->value;
    }

    void wake()
    {
        std::lock_guard lock(m_mutex);
        m_answered.notify_all();
    }

    void runQueued()
    {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(m_mutex);
                if (m_calls.empty())
                    return;
                call = std::move(m_calls.front());
                m_calls.pop_front();
            }
            call();
        }
    }

    // Forgets the calls not run yet (their work has been stopped).
    void drop()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    QObject *m_owner;
    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::deque<std::function<void()>> m_calls;
};

} // namespace runscope
