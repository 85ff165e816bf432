// The frame under Qt's offscreen platform: modes, the tree control, removing runs, the
// splitter, the temporary folder and the about box.
#include "app/treepictures.h"
#include "mainformfixture.h"

#include <QStatusTipEvent>
#include <QTimer>

using namespace runscope;
using namespace runscope::test;

namespace {

// Each switch set builds a fresh frame, which puts its mode text in both the caption and the about
// box and shows the remote, internal and automation entries only for the modes marked in the case.
// Switches match regardless of case ("/DTFMODE"), and "/DebugMode" alone brings in all three mode
// texts.
TEST_F(MainFormFixture, SwitchesDecideCaptionAboutBoxAndEntries)
{
    const QString version = VerInfo::FileVersion();
    struct Case {
        QStringList args;
        const char *modeText;
        bool remote, internal, automation;
    };
    // The mode text joins the modes with commas and a final " and ". The first case, with no
    // switches, gives an empty text.
    const Case cases[] = {
        {{}, "", false, false, false},
        {{"/dtfMode"}, "in DTF Mode", false, false, false},
        {{"/expertMode", "/DTFMODE"}, "in Expert Mode and in DTF Mode", true, false, false},
        {{"/DebugMode"}, "in Internal Mode, in Expert Mode and in DTF Mode", true, true, true},
    };
    for (const Case &c : cases) {
        // start() replaces the fixture's form and closeForm() destroys it at the end of each pass,
        // so every case starts from a frame built only from its own arguments. The ini file is
        // shared across passes.
        TMainForm &f = start(c.args);
        EXPECT_EQ(f.windowTitle(), VerInfo::Caption(version, QString::fromLatin1(c.modeText)));
        // With an empty mode text, this guards that the caption gets no trailing space from the
        // empty part.
        EXPECT_FALSE(f.windowTitle().endsWith(QLatin1Char(' ')));
        EXPECT_EQ(f.AboutBox->Mode->text(), QString::fromLatin1(c.modeText));
        EXPECT_EQ(f.AboutBox->Version->text(), VerInfo::VersionLabel(version));
        EXPECT_EQ(f.action(Act::FileOpenRemote1)->isVisible(), c.remote);
        EXPECT_EQ(f.action(Act::TotalFlow1)->isVisible(), c.remote);
        EXPECT_EQ(f.action(Act::FileOpenInternal1)->isVisible(), c.internal);
        EXPECT_EQ(f.action(Act::CreateSummeryReport1)->isVisible(), c.internal);
        // Automation is a menu rather than an action, so its visibility is read from the menu's
        // own action, found by object name.
        EXPECT_EQ(f.findChild<QMenu *>(QStringLiteral("Automation1"))->menuAction()->isVisible(), c.automation);
        EXPECT_EQ(f.action(Act::FileOpen1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        EXPECT_EQ(f.StatusPanels[0]->text(), QStringLiteral("Ready."));
        closeForm();
    }
}

// A left click on a channel node toggles that channel in the run's window and selects the run. A
// right click on FlowSensorB shows it and hides the five channels listed below.
TEST_F(MainFormFixture, ChannelClicksShowHideAndSolo)
{
    const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"));
    start();
    open(run + QStringLiteral("/Pump A.txt"));
    TreeNode *node = runNode("LogFiles", "Run1");
    auto *rec = node->record<TViewNodeData>();
    // The run's record holds its windows, and graph() turns the first one into the child window;
    // the assert stops the test if that gives null.
    TMDIChild *w = form->windows().graph(rec->windows[0]);
    ASSERT_TRUE(w);
    clickNode(RunTreeModel::FindChannelNode(*rec, chPumpSPressure));
    EXPECT_TRUE(w->ChannelShown(chPumpSPressure));
    EXPECT_EQ(form->treeModel().selected(), node);
    // The run is expanded before the right click because rightClickNode clicks at the row's visual
    // rectangle, which is empty while the channel sits under a collapsed run. The left click above
    // goes through setCurrentIndex and needs no visible row.
    form->TreeView->expand(form->treeModel().indexOf(node));
    QApplication::processEvents();
    rightClickNode(RunTreeModel::FindChannelNode(*rec, chFlowSensorB));
    for (int ch : {chPumpAPressure, chPumpBPressure, chPumpSPressure, chPumpADesiredFlow, chPumpBDesiredFlow})
        EXPECT_FALSE(w->ChannelShown(ch)) << ch;
    EXPECT_TRUE(w->ChannelShown(chFlowSensorB));
    EXPECT_EQ(form->treeModel().selected(), node); // a right click does not move the selection
}

// Deleting the only run of folder A also drops the folder and closes its window, while B's windows
// stay. Closing all windows keeps the nodes and switches their picture to the no-window image, and
// delete-all empties the model.
TEST_F(MainFormFixture, RemovingRunsClosesTheirWindowsAndEmptyFolders)
{
    const QString r1 = makeRun(QStringLiteral("d/A/Run1"));
    const QString r2 = makeRun(QStringLiteral("d/B/Run2"));
    const QString r3 = makeRun(QStringLiteral("d/B/Run3"));
    start();
    open(r1 + QStringLiteral("/Pump A.txt"));
    open(r2 + QStringLiteral("/Pump A.txt"));
    open(r3 + QStringLiteral("/Pump A.txt"));
    ASSERT_EQ(form->MdiArea->subWindowList().size(), 3);
    // The click makes Run1 the selection, which is what EditDelete1 then removes.
    clickNode(runNode("A", "Run1"));
    form->action(Act::EditDelete1)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(form->treeModel().findTopLevel(QStringLiteral("A")));
    EXPECT_EQ(windowTitles(), QStringList({"B/Run2  (1)", "B/Run3  (1)"}));

    form->action(Act::WindowCloseAll1)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(runNode("B", "Run2")); // the tree keeps its nodes
    EXPECT_EQ(NodePicture(*runNode("B", "Run2"), false), imgRunNoWindow);

    form->action(Act::EditDeleteAll)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->treeModel().rowCount(), 0);
}

// The move is reported by calling Splitter1Moved directly with the left panel's width. The test
// then reads the ini file through a fresh QSettings and restarts to see the width restored.
TEST_F(MainFormFixture, SplitterPositionIsKept)
{
    start();
    form->Splitter1->setSizes({320, 473});
    QApplication::processEvents();
    form->profileCommands().Splitter1Moved(form->LeftPanel->width());
    // 320 is the left pane's size given to setSizes, so the saved value is that pane's width.
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("SplitterPosition")).toInt(), 320);
    closeForm();
    start();
    EXPECT_EQ(form->LeftPanel->width(), 320);
}

// A stale file under program/temp survives startup while the copy works in its own temp/copy-*
// folder. On close the whole temp folder goes, even when a file in it is left read-only.
TEST_F(MainFormFixture, TemporaryFolderGoesAtCloseReadOnlyFilesIncluded)
{
    const QString stale = program + QStringLiteral("/temp/old/x.txt");
    writeFile(program, QStringLiteral("temp/old/x.txt"), "left by a crash");
    start();
    // a folder of this copy's own inside "temp"
    EXPECT_TRUE(form->tempFolder().startsWith(program + QStringLiteral("/temp/copy-")))
        << form->tempFolder().toStdString();
    EXPECT_TRUE(QFileInfo::exists(stale)); // left while the copy runs
    const QString ro = writeFile(form->tempFolder(), QStringLiteral("LogFiles/R/readonly.txt"), "x");
    // ReadOwner leaves the file without write permission, and the check after close still expects
    // it gone.
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    closeForm();
    // It is the whole temp folder that must be gone, the stale file from before the start
    // included, not only this copy's folder.
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/temp")));
}

// The recording opener returns whatever result is set. With 42 nothing is asked, while 2 makes the
// about box ask the script the error text. Both attempts reach the opener, so two openings are
// recorded.
TEST_F(MainFormFixture, AboutBoxLinkFailureIsReported)
{
    start();
    opener.result = 42;
    form->AboutBox->MakerLinkClick();
    EXPECT_TRUE(script.asked.isEmpty());
    opener.result = 2;
    form->AboutBox->MakerLinkClick();
    EXPECT_EQ(script.asked, QStringList({"Unable to start web client."}));
    EXPECT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(form->AboutBox->windowTitle(), QStringLiteral("About Runscope"));
    EXPECT_EQ(form->AboutBox->ProductName->text(), QStringLiteral("Runscope"));
}

// Scans the frame's direct-child timers: an active timer that repeats would mean the action rules
// are polled. Enabled states are checked before any run, after opening one, after closing all
// windows and after removing all runs.
TEST_F(MainFormFixture, ActionsFollowActivationSelectionAndWindowsWithoutPolling)
{
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    start();
    // Nothing ticks in an idle frame: the rules run on the events that change them.
    for (const QTimer *t : form->findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(t->isActive() && !t->isSingleShot()) << t->interval();
    // With no run and no window, the scale, delete and close-all actions all start disabled.
    EXPECT_FALSE(form->action(Act::Scale1to1)->isEnabled());
    EXPECT_FALSE(form->action(Act::EditDelete1)->isEnabled());
    EXPECT_FALSE(form->action(Act::WindowCloseAll1)->isEnabled());

    open(run + QStringLiteral("/Pump A.txt"));
    EXPECT_TRUE(form->action(Act::Scale1to1)->isEnabled());
    EXPECT_TRUE(form->action(Act::FileClose1)->isEnabled());
    EXPECT_TRUE(form->action(Act::WindowCloseAll1)->isEnabled());
    EXPECT_TRUE(form->action(Act::EditDelete1)->isEnabled());
    EXPECT_TRUE(form->action(Act::ViewCommands1)->isEnabled());

    form->action(Act::WindowCloseAll1)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(form->action(Act::Scale1to1)->isEnabled());
    EXPECT_FALSE(form->action(Act::WindowCloseAll1)->isEnabled());
    EXPECT_FALSE(form->action(Act::ViewCommands1)->isEnabled());

    // EditDelete1 is checked false only once delete-all has emptied the tree, not after the
    // windows close.
    form->action(Act::EditDeleteAll)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(form->action(Act::EditDelete1)->isEnabled());
}

// A real mouse click on a channel row toggles the channel and moves both the current index and the
// selection to its run, leaving exactly the run's index selected. Ctrl over a click on the run
// then opens a second window, numbered (2), while the selection stays on that single run.
TEST_F(MainFormFixture, AClickedChannelGivesTheSelectionBackToItsRun)
{
    const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"));
    start();
    open(run + QStringLiteral("/Pump A.txt"));
    TreeNode *node = runNode("LogFiles", "Run1");
    auto *rec = node->record<TViewNodeData>();
    form->TreeView->expand(form->treeModel().indexOf(node));
    QApplication::processEvents();

    // A real click on the channel's row: the channel flips, and the tree shows its run selected.
    const QModelIndex channel = form->treeModel().indexOf(RunTreeModel::FindChannelNode(*rec, chPumpSPressure));
    QTest::mouseClick(form->TreeView->viewport(), Qt::LeftButton, {}, form->TreeView->visualRect(channel).center());
    QApplication::processEvents();
    EXPECT_TRUE(form->windows().graph(rec->windows[0])->ChannelShown(chPumpSPressure));
    const QModelIndex runIndex = form->treeModel().indexOf(node);
    EXPECT_EQ(form->TreeView->currentIndex(), runIndex);
    EXPECT_EQ(form->TreeView->selectionModel()->selectedIndexes(), QModelIndexList({runIndex}));

    // Ctrl and a click on the run right after: its second window.
    // As the platform reports them: the modifier state before the key changed it.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(form->TreeView, &ctrlDown);
    QTest::mouseClick(form->TreeView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      form->TreeView->visualRect(runIndex).center());
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(form->TreeView, &ctrlUp);
    QApplication::processEvents();
    // Titles end in the window number in brackets after two spaces, and windowTitles() sorts them,
    // so (1) comes first.
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run1  (1)", "LogFiles/Run1  (2)"}));
    EXPECT_EQ(form->TreeView->selectionModel()->selectedIndexes(), QModelIndexList({runIndex}));
}

// A status tip from an action shows right-aligned in panel 0, and an empty tip brings back
// "Ready.". The run node gives "Show graphs" as its status tip and, as its tool tip, its name and
// that hint on two lines.
TEST_F(MainFormFixture, HintsShowInTheStatusPanelAndTheRunsHintToo)
{
    const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"));
    start();
    open(run + QStringLiteral("/Pump A.txt"));
    QLabel *panel = form->StatusPanels[0];
    ASSERT_EQ(panel->text(), QStringLiteral("Ready."));
    // The tip is read from the action, so the expectation below pins the text that CompareGraphs1
    // carries.
    QStatusTipEvent hover(form->action(Act::CompareGraphs1)->statusTip());
    QApplication::sendEvent(form.get(), &hover);
    EXPECT_EQ(panel->text(), QStringLiteral("Compare two or more graphs in one window"));
    EXPECT_EQ(panel->alignment() & Qt::AlignRight, Qt::AlignRight);
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(form.get(), &leave);
    EXPECT_EQ(panel->text(), QStringLiteral("Ready."));

    // The run's node: its hint in the status bar, its whole name and hint as tool tip.
    const QModelIndex runIndex = form->treeModel().indexOf(runNode("LogFiles", "Run1"));
    EXPECT_EQ(runIndex.data(Qt::StatusTipRole).toString(), QStringLiteral("Show graphs"));
    EXPECT_EQ(runIndex.data(Qt::ToolTipRole).toString(), QStringLiteral("Run1\nShow graphs"));
}

// The first start on an empty ini gives 793x544. The size set before closing comes back on the
// next start, and so does the maximized state; each restart reads the same ini file.
TEST_F(MainFormFixture, TheFrameComesBackAsTheUserLeftIt)
{
    start();
    EXPECT_EQ(form->size(), QSize(793, 544)); // the first start
    EXPECT_FALSE(form->windowIcon().isNull());
    form->resize(1000, 650);
    QApplication::processEvents();
    closeForm();
    start();
    EXPECT_EQ(form->size(), QSize(1000, 650));
    form->showMaximized();
    QApplication::processEvents();
    closeForm();
    start();
    EXPECT_TRUE(form->isMaximized());
}

} // namespace
