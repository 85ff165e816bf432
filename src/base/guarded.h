#pragma once
// Runs a handler; an error that escapes it is shown in an error box and the program goes
// on, as for every handler of a window: actions, events, paints and timers alike. `ports`
// is anything with error(QString), the user ports as a rule.

#include <QString>

#include <exception>

namespace runscope {

template <typename Ports, typename F> void RunGuarded(Ports &ports, F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        ports.error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace runscope
