// The wheel as a real X server delivers it: the test starts its own Xvfb, runs the window on
// Qt's X11 platform and turns the wheel with xdotool (XTEST), so the platform's own
// translation is reached: Qt's X11 platform turns Alt with the vertical wheel into a
// horizontal turn. Skipped where Xvfb or xdotool is missing.
#include "x11graphwindow.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace runscope;
using namespace runscope::test;

TEST(X11Wheel, AltWithTheWheelZoomsOnlyTheTimeAxisInTheDirectionTurned)
{
    if (const char *missing = x11Missing())
        GTEST_SKIP() << missing;
    StandaloneGraphHost host;
    TMDIChild window(&host);
    ASSERT_TRUE(showDrawnWindow(window));
    const auto view = [&] { return window.canvas().requestedView(); };

    const QPoint at = window.ImagePanel()->mapToGlobal(QPoint(200, 150));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    ASSERT_TRUE(waitFor([&] { return window.pointer().pointerInside(); }));

    // Button 4 is the wheel turned away from the user (zoom in), 5 toward (zoom out).
    struct Turn {
        const char *button;
        double xScale;
    };
    for (const Turn turn : {Turn{"4", 0.5}, Turn{"5", 1.0}}) {
        const ViewParams before = view();
        ASSERT_TRUE(xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("click"),
                             QString::fromLatin1(turn.button), QStringLiteral("keyup"), QStringLiteral("alt")}));
        ASSERT_TRUE(waitFor([&] { return !(view() == before); }, 5000)) << "button " << turn.button;
        EXPECT_DOUBLE_EQ(view().xScale, turn.xScale) << "button " << turn.button;
        EXPECT_DOUBLE_EQ(view().yScale, 1) << "button " << turn.button;
    }
    EXPECT_TRUE(waitDrawn(window.canvas()));
}

// Listing the tests needs no display; running them starts Xvfb for the length of the run.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    pid_t server = 0;
    int ready[2];
    if (pipe(ready) == 0) {
        // Xvfb writes its display number to fd 3 once it accepts connections.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, ready[0]); // before the dup: it may be fd 3
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        char *args[] = {
            const_cast<char *>("Xvfb"),      const_cast<char *>("-displayfd"), const_cast<char *>("3"),
            const_cast<char *>("-screen"),   const_cast<char *>("0"),          const_cast<char *>("1024x768x24"),
            const_cast<char *>("-nolisten"), const_cast<char *>("tcp"),        nullptr};
        if (posix_spawnp(&server, "Xvfb", &actions, nullptr, args, environ) != 0)
            server = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        std::string display;
        char c = 0;
        while (server && read(ready[0], &c, 1) == 1 && c != '\n')
            display += c;
        close(ready[0]);
        if (server && !display.empty()) {
            setenv("DISPLAY", (":" + display).c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (server) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    return result;
}
