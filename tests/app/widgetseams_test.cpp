// The window's user ports: the one owner of the override cursor, the status panel, and the
// script that answers for a person in tests.
#include "app/window/widgetseams.h"

#include "eventwait.h"
#include "views/commandlogpage.h"
#include "views/pageenvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace runscope;

namespace {

int overrideDepth()
{
    // Qt keeps a stack of override cursors; count it down and put it back.
    int depth = 0;
    while (QGuiApplication::overrideCursor()) {
        QGuiApplication::restoreOverrideCursor();
        ++depth;
    }
    for (int i = 0; i < depth; ++i)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return depth;
}

TEST(WindowPorts, NestedBusyScopesShowOneHourglassUntilTheLastEnds)
{
    ASSERT_EQ(overrideDepth(), 0);
    WindowPorts ports(nullptr);
    {
        BusyScope outer(ports);
        EXPECT_EQ(overrideDepth(), 1);
        {
            BusyScope inner(ports);
            EXPECT_EQ(ports.busyDepth(), 2);
            EXPECT_EQ(overrideDepth(), 1);
        }
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(overrideDepth(), 0);
    ports.endBusy(); // one end too many changes nothing
    EXPECT_EQ(ports.busyDepth(), 0);
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(WindowPorts, AnErrorLeavingABusyScopeRestoresTheCursor)
{
    WindowPorts ports(nullptr);
    try {
        BusyScope busy(ports);
        throw std::runtime_error("unreadable log");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(overrideDepth(), 0);
    {
        WindowPorts forgetful(nullptr);
        forgetful.beginBusy(); // never ended: the ports take the cursor with them
    }
    EXPECT_EQ(overrideDepth(), 0);
}

TEST(WindowPorts, StatusGoesToThePanelAndQuestionsToTheScript)
{
    ScriptedPorts script;
    script.confirmAnswers = {false};
    script.inputAnswers = {QStringLiteral("200")};
    WindowPorts ports(nullptr, &script);
    ports.setStatusText(QStringLiteral("kept until the panel exists"));
    QLabel panel;
    ports.setStatusPanel(&panel);
    ports.setStatusText(QStringLiteral("Ready."));
    EXPECT_EQ(panel.text(), QStringLiteral("Ready."));
    EXPECT_EQ(script.status, QStringList({"kept until the panel exists", "Ready."}));
    EXPECT_FALSE(ports.confirm(QStringLiteral("Set as default Profile?")));
    EXPECT_EQ(ports.inputText(QStringLiteral("Zoom"), QStringLiteral("Zoom level"), QStringLiteral("100")),
              std::optional<QString>(QStringLiteral("200")));
    EXPECT_EQ(ports.openFileName(QStringLiteral("Open log files"), QStringLiteral("*.txt")), std::nullopt);
    {
        BusyScope busy(ports);
        EXPECT_EQ(script.busyDepth, 1);
    }
    EXPECT_EQ(script.busyDepth, 0);
    EXPECT_EQ(script.asked, QStringList({"Set as default Profile?", "Zoom level"}));
}

} // namespace

// The desktop opener on this platform, reached for real: Qt's X11 platform (under Xvfb)
// asks for a launcher, and with none on the PATH, no desktop named and BROWSER=false no
// browser can be started. The command-log page then says so and gives the page's path.
// Runs in a child process of this test program (the window tests run on the offscreen
// platform, whose desktop services open nothing).
TEST(DesktopOpener, WithoutABrowserTheCommandLogPageSaysSoAndGivesItsPath)
{
    const QByteArray child = qgetenv("RUNSCOPE_OPENER_CHILD");
    if (child.isEmpty()) {
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        if (xvfbRun.isEmpty())
            GTEST_SKIP() << "xvfb-run is not installed";
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RUNSCOPE_OPENER_CHILD"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(xvfbRun,
                {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=DesktopOpener.WithoutABrowserTheCommandLogPageSaysSoAndGivesItsPath")});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray out = p.readAll();
        EXPECT_EQ(p.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
        return;
    }
    // The child: a real X11 platform, a PATH without launchers, no desktop, no browser.
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString folder = QString::fromLocal8Bit(child);
    QDir(folder).mkpath(QStringLiteral("bin"));
    QDir(folder).mkpath(QStringLiteral("run"));
    qputenv("PATH", QDir(folder).filePath(QStringLiteral("bin")).toLocal8Bit());
    qputenv("BROWSER", "false");
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    QFile log(QDir(folder).filePath(QStringLiteral("run/commandLog.txt")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("2026-12-13 10:00:00\tStart\r\n");
    log.close();

    DesktopOpener opener;
    ScriptedPorts ports;
    PageEnvironment env;
    env.tempFolder = folder;
    env.opener = &opener;
    env.ports = &ports;
    viewCommandLog(env, QDir(folder).filePath(QStringLiteral("run")));
    ASSERT_FALSE(ports.status.isEmpty());
    EXPECT_EQ(ports.status.last(), QStringLiteral("No web browser could be started to show 'commandLog.html'. "
                                                  "Open it yourself: ") +
                                       QDir::toNativeSeparators(folder + QStringLiteral("/commandLog.html")));
    EXPECT_FALSE(ports.status.join(QLatin1Char('|')).contains(QLatin1String("ShellExecute")));
}

// The launcher starts but finds no browser (it ends with a failure code): the status,
// which first said the page was handed on, then says no browser could be started and
// gives the page's path.
TEST(DesktopOpener, ALauncherThatFindsNoBrowserIsHeardWhenItEnds)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    const QString launcher = dir.filePath(QStringLiteral("bin/xdg-open"));
    QFile script(launcher);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir.filePath(QStringLiteral("bin")).toLocal8Bit());

    ScriptedPorts ports;
    const QString page = dir.filePath(QStringLiteral("error.log.html"));
    {
        DesktopOpener opener(&ports);
        EXPECT_GT(opener.open(page), 32);
        EXPECT_TRUE(runscope::test::waitFor([&] { return !ports.status.isEmpty(); }, 20000));
    }
    qputenv("PATH", path);
    ASSERT_EQ(ports.status.size(), 1);
    EXPECT_EQ(ports.status[0],
              QStringLiteral("No web browser could be started to show 'error.log.html'. Open it yourself: ") +
                  QDir::toNativeSeparators(page));
}

// The real dialogs: errors carry the error icon; an input dialog is wide enough for its title.
TEST(WindowPorts, ErrorBoxesShowTheErrorIconAndNoticesTheInformationIcon)
{
    WindowPorts ports(nullptr);
    std::vector<QMessageBox::Icon> icons;
    const auto answer = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                icons.push_back(box->icon());
                box->accept();
            }
        });
    };
    answer();
    ports.error(QStringLiteral("Remote connection error!\nrefused"));
    answer();
    ports.message(QStringLiteral("Ready to go."));
    EXPECT_EQ(icons, (std::vector<QMessageBox::Icon>{QMessageBox::Critical, QMessageBox::Information}));
}

TEST(WindowPorts, InputDialogsAreWideEnoughForTheirTitle)
{
    WindowPorts ports(nullptr);
    const QString title = QStringLiteral("Change Zoom level for time axis");
    int width = 0, least = 0;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            width = dialog->width();
            least = QFontMetrics(dialog->font()).horizontalAdvance(title);
            dialog->setTextValue(QStringLiteral("250"));
            dialog->accept();
        }
    });
    EXPECT_EQ(ports.inputText(title, QStringLiteral("Please enter Zoom Level [%]:"), QStringLiteral("100")),
              std::optional<QString>(QStringLiteral("250")));
    ASSERT_GT(least, 0);
    // The title's text and the title bar's icon and buttons.
    EXPECT_GE(width, least + 100);
}
