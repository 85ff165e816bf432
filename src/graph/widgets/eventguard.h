#pragma once
// The guard of a graph or compare window's own handlers (events, paints, the timers behind
// them), the same guard as the frame's actions: an error that escapes a handler is shown in
// an error box and the program goes on; it never leaves through Qt's event loop. The box
// comes once the event is over (a box inside a paint would paint again), and a burst of
// failures before it shows gives one box.

#include "base/guarded.h"
#include "logdata/seams.h"

#include <QString>

#include <functional>

class QWidget;

namespace runscope {

class EventGuard {
public:
    // `ports` answers, when the box is due, where it goes; nullptr: an error box of its own.
    EventGuard(QWidget &widget, std::function<UserPorts *()> ports);

    // Runs `handler` (returning whether it handled the event) under the guard; a failed
    // handler counts as having handled it.
    template <class F> bool run(F &&handler)
    {
        bool handled = true;
        Posted posted{*this};
        RunGuarded(posted, [&] { handled = handler(); });
        return handled;
    }

private:
    struct Posted {
        EventGuard &guard;
        void error(const QString &text) { guard.post(text); }
    };
    void post(const QString &text);
    void show();

    QWidget &m_widget;
    std::function<UserPorts *()> m_ports;
    QString m_pending; // the error waiting for its box
};

} // namespace runscope
