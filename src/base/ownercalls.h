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
            std::lock_guard lock(m_state->mutex);
            first = m_state->calls.empty();
            m_state->calls.push_back(std::move(call));
        }
        // One posted event runs every call queued until it arrives. It holds the queue, not
        // this object: an owner may let go of its calls inside one of them (a window closed
        // while its question is open). The event goes out under the hand-over lock, which the
        // call takes before it reads what it holds: Qt's event queue synchronises the two
        // threads too, but out of the sight of race checkers.
        if (first) {
            std::lock_guard handOver(handOverMutex());
            QMetaObject::invokeMethod(
                m_owner,
                [state = m_state] {
                    {
                        std::lock_guard handedOver(handOverMutex());
                    }
                    runQueued(*state);
                },
                Qt::QueuedConnection);
        }
    }

    bool ask(std::function<bool()> call, std::stop_token stop)
    {
        struct Answer {
            bool given = false;
            bool value = false;
        };
        auto answer = std::make_shared<Answer>();
        tell([state = std::weak_ptr<State>(m_state), call = std::move(call), answer] {
            const bool value = call();
            if (const auto held = state.lock()) {
                std::lock_guard lock(held->mutex);
                answer->value = value;
                answer->given = true;
                held->answered.notify_all();
            }
        });
        std::unique_lock lock(m_state->mutex);
        m_state->answered.wait(lock, [&] { return answer->given || stop.stop_requested(); });
        return answer->given && answer->value;
    }

    void wake()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->answered.notify_all();
    }

    void runQueued() { runQueued(*m_state); }

    // Forgets the calls not run yet (their work has been stopped).
    void drop()
    {
        std::lock_guard lock(m_state->mutex);
        m_state->calls.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable answered;
        std::deque<std::function<void()>> calls;
    };

    static std::mutex &handOverMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    static void runQueued(State &state)
    {
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard lock(state.mutex);
                if (state.calls.empty())
                    return;
                call = std::move(state.calls.front());
                state.calls.pop_front();
            }
            call();
        }
    }

    QObject *m_owner;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace runscope
