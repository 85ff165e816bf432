// The graph window's context menu as a real X server delivers the right button: a click
// without movement opens it (once a double click can no longer follow), a drag with the right
// button pans and opens nothing. xdotool (XTEST) presses the buttons; the server is the one
// x11wheel_test's main starts.
#include "x11graphwindow.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// The menu the window opens within `ms` milliseconds, or nullptr.
QMenu *menuWithin(TMDIChild &window, int ms)
{
    QMenu *opened = nullptr;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QObject::connect(&window, &TMDIChild::ContextMenuOpened, &loop, [&](QMenu *m) {
        opened = m;
        loop.quit();
    });
    loop.exec();
    return opened;
}

} // namespace

TEST(X11ContextMenu, AStillRightClickOpensTheMenuAndARightDragOnlyPans)
{
    if (const char *missing = x11Missing())
        GTEST_SKIP() << missing;
    StandaloneGraphHost host;
    TMDIChild window(&host);
    QAction here(QStringLiteral("Open Command Log Here"));
    window.SetContextActions({&here});
    ASSERT_TRUE(showDrawnWindow(window));
    const auto view = [&] { return window.canvas().requestedView(); };

    // Positions relative to the window, whatever the server made of its place on the screen.
    const QString id = QString::number(window.winId());
    const QPoint at = window.ImagePanel()->mapTo(&window, QPoint(200, 150));
    const QString x = QString::number(at.x()), y = QString::number(at.y());
    const auto moveTo = [&](const QString &px) {
        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), id, px, y};
    };
    // From outside first: a pointer already there (an earlier test's window) moves nowhere.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    ASSERT_TRUE(xdotool(moveTo(x)));
    ASSERT_TRUE(waitFor([&] { return window.pointer().pointerInside(); }));

    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("3")}));
    QMenu *menu = menuWithin(window, 5000);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().value(0), &here);
    EXPECT_EQ(window.HereSeconds(), 1200); // the view's left edge at 1000 s, one second a pixel
    EXPECT_DOUBLE_EQ(view().xOffset, 1000) << "a click does not pan";
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(waitFor([&] { return window.ContextMenu() == nullptr; }, 5000));

    // Dragged 60 pixels to the left with the right button: 60 s later, no menu.
    ASSERT_TRUE(xdotool(moveTo(x) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")} +
                        moveTo(QString::number(at.x() - 30)) + moveTo(QString::number(at.x() - 60)) +
                        QStringList{QStringLiteral("mouseup"), QStringLiteral("3")}));
    ASSERT_TRUE(waitFor([&] { return !window.pointer().rightDown() && view().xOffset != 1000; }, 5000));
    EXPECT_DOUBLE_EQ(view().xOffset, 1060);
    EXPECT_EQ(menuWithin(window, 1500), nullptr);
    EXPECT_TRUE(waitDrawn(window.canvas()));
}
