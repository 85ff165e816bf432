#pragma once
// Shared by the tests that drive a graph window through a real X server: xdotool (XTEST)
// for the pointer and the keys, and the window those tests start from.

#include "graph/widgets/mdichild.h"
#include "graphtestutil.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QWindow>

namespace runscope::test {

// xdotool with its arguments; false when it failed.
inline bool xdotool(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), arguments);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Why such a test cannot run here; empty when it can.
inline const char *x11Missing()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return "no X server (Xvfb) to run on";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        return "xdotool is not installed";
    return nullptr;
}

// Shows `window` at 400 x 300 with one channel of an hour drawn, then asks for the view
// (1000, -22, 1, 1); false when the server never exposed it or the drawing did not finish.
inline bool showDrawnWindow(TMDIChild &window)
{
    window.resize(400, 300);
    window.show();
    if (!waitFor([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }))
        return false;
    window.ShowChannel(0, true);
    window.canvas().AdoptRun(syntheticRun(3600, {0}, [](int, int t) { return 100.0 + t % 9; }));
    if (!waitDrawn(window.canvas()))
        return false;
    window.canvas().SetRequestedView({1000, -22, 1, 1});
    return true;
}

} // namespace runscope::test
