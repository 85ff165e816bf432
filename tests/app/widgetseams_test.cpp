// The window's user ports: the one owner of the override cursor, the status panel, and the
// script that answers for a person in tests.
#include "widgetseams.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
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
