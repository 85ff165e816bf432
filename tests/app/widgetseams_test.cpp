// The window's user ports: the one owner of the override cursor, the status panel, and the
// script that answers for a person in tests.
#include "widgetseams.h"

#include <QGuiApplication>
#include <QLabel>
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
