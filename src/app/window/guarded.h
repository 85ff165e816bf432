#pragma once
// Runs a handler; an error that escapes it is shown in an error box and the program goes
// on, as for every handler of the window.

#include "logdata/seams.h"

#include <exception>

namespace runscope {

template <typename F> void RunGuarded(UserPorts &ports, F &&handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        ports.error(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace runscope
