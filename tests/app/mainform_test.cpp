// The real main window under Qt's offscreen platform: modes, opening, the tree, windows,
// the recently-used list, the profile and the temporary folder.
#include "mainform.h"
#include "mdichild.h"
#include "mdiwindows.h"
#include "openingcommands.h"
#include "profilecommands.h"
#include "runtreeview.h"
#include "treenavigation.h"
#include "aboutbox.h"
#include "shellfolders.h"
#include "ziptools.h"

#include "rungenerator.h"
#include "seams.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

struct MainFormFixture : ::testing::Test {
    QTemporaryDir dir;
    QString program;
    QString ini;
    ScriptedPorts script;
    RecordingOpener opener;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        program = dir.path() + QStringLiteral("/program");
        QDir().mkpath(program);
        ini = dir.path() + QStringLiteral("/settings.ini");
    }
    void TearDown() override
    {
        if (form)
            closeForm();
    }
    TMainForm &start(QStringList args = {})
    {
        MainFormOptions o;
        o.arguments = args;
        o.script = &script;
        o.opener = &opener;
        o.programFolder = program;
        o.settings = SettingsStore(ini);
        form = std::make_unique<TMainForm>(o);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    void closeForm()
    {
        form->close();
        form.reset();
        QApplication::processEvents();
    }
    QString makeRun(const QString &relative, int seconds = 120)
    {
        rungen::RunOptions opts;
        opts.durationSeconds = seconds;
        const QString folder = dir.path() + QLatin1Char('/') + relative;
        rungen::generateRun(opts, folder);
        return folder;
    }
    QStringList windowTitles()
    {
        QStringList titles;
        for (QMdiSubWindow *s : form->MdiArea->subWindowList())
            titles << s->widget()->windowTitle();
        titles.sort();
        return titles;
    }
    TMDIChild *window(int i) { return qobject_cast<TMDIChild *>(form->MdiArea->subWindowList().at(i)->widget()); }
    // Selecting through the tree control, as a click does.
    void clickNode(TreeNode *node)
    {
        form->TreeView->setCurrentIndex(form->treeModel().indexOf(node));
        QApplication::processEvents();
    }
    void rightClickNode(TreeNode *node)
    {
        const QRect r = form->TreeView->visualRect(form->treeModel().indexOf(node));
        QTest::mouseClick(form->TreeView->viewport(), Qt::RightButton, {}, r.center());
        QApplication::processEvents();
    }
    TreeNode *runNode(const char *folder, const char *run)
    {
        TreeNode *f = form->treeModel().findTopLevel(QString::fromLatin1(folder));
        if (!f)
            return nullptr;
        for (const auto &c : f->children)
            if (c->text == QString::fromLatin1(run))
                return c.get();
        return nullptr;
    }
    void open(const QString &path)
    {
        script.fileAnswers.push_back(path);
        form->action(Act::FileOpen1)->trigger();
        QApplication::processEvents();
    }
};

TEST_F(MainFormFixture, SwitchesDecideCaptionAboutBoxAndEntries)
{
    const QString version = VerInfo::FileVersion();
    struct Case {
        QStringList args;
        const char *modeText;
        bool remote, internal, automation;
    };
    const Case cases[] = {
        {{}, "", false, false, false},
        {{"/dtfMode"}, "in DTF Mode", false, false, false},
        {{"/expertMode", "/DTFMODE"}, "in Expert Mode and in DTF Mode", true, false, false},
        {{"/DebugMode"}, "in Internal Mode, in Expert Mode and in DTF Mode", true, true, true},
    };
    for (const Case &c : cases) {
        TMainForm &f = start(c.args);
        EXPECT_EQ(f.windowTitle(), VerInfo::Caption(version, QString::fromLatin1(c.modeText)));
        EXPECT_FALSE(f.windowTitle().endsWith(QLatin1Char(' ')));
        EXPECT_EQ(f.AboutBox->Mode->text(), QString::fromLatin1(c.modeText));
        EXPECT_EQ(f.AboutBox->Version->text(), VerInfo::VersionLabel(version));
        EXPECT_EQ(f.action(Act::FileOpenRemote1)->isVisible(), c.remote);
        EXPECT_EQ(f.action(Act::TotalFlow1)->isVisible(), c.remote);
        EXPECT_EQ(f.action(Act::FileOpenInternal1)->isVisible(), c.internal);
        EXPECT_EQ(f.action(Act::CreateSummeryReport1)->isVisible(), c.internal);
        EXPECT_EQ(f.findChild<QMenu *>(QStringLiteral("Automation1"))->menuAction()->isVisible(), c.automation);
        EXPECT_EQ(f.action(Act::FileOpen1)->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
        EXPECT_EQ(f.StatusPanels[0]->text(), QStringLiteral("Ready."));
        closeForm();
    }
}

TEST_F(MainFormFixture, LogFileOpensItsWindowAndSecondWindowWithCtrl)
{
    const QString run = makeRun(QStringLiteral("data/LogFiles/Run1"));
    start();
    open(run + QStringLiteral("/Pump A.txt"));
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run1  (1)"}));
    TreeNode *node = runNode("LogFiles", "Run1");
    ASSERT_TRUE(node);
    EXPECT_TRUE(window(0)->dataLoaded());
    EXPECT_TRUE(window(0)->ChannelShown(chPumpAPressure));
    EXPECT_FALSE(window(0)->ChannelShown(chPumpSPressure));
    EXPECT_EQ(form->mruList().entries(), QStringList({run + "/Pump A.txt"}));
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Ready."));
    EXPECT_EQ(node->image, imgRunActive);
    // the loader reached the tree through the window's host
    EXPECT_FALSE(RunTreeModel::FindChannelNode(*node->record<TViewNodeData>(), chPumpAPressure)
                     ->record<TChildNodeData>()->sourceFile.isEmpty());

    clickNode(node->parent);
    // As the platform reports them: the modifier state before the key changed it.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(form->TreeView, &ctrlDown);
    EXPECT_TRUE(form->keys().ctrl);
    clickNode(node);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(form->TreeView, &ctrlUp);
    EXPECT_FALSE(form->keys().ctrl);
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run1  (1)", "LogFiles/Run1  (2)"}));
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*node->record<TViewNodeData>()), 2);
}

TEST_F(MainFormFixture, ChannelClicksShowHideAndSolo)
{
    const QString run = makeRun(QStringLiteral("d/LogFiles/Run1"));
    start();
    open(run + QStringLiteral("/Pump A.txt"));
    TreeNode *node = runNode("LogFiles", "Run1");
    auto *rec = node->record<TViewNodeData>();
    TMDIChild *w = form->windows().graph(rec->windows[0]);
    ASSERT_TRUE(w);
    clickNode(RunTreeModel::FindChannelNode(*rec, chPumpSPressure));
    EXPECT_TRUE(w->ChannelShown(chPumpSPressure));
    EXPECT_EQ(form->treeModel().selected(), node);
    form->TreeView->expand(form->treeModel().indexOf(node));
    QApplication::processEvents();
    rightClickNode(RunTreeModel::FindChannelNode(*rec, chFlowSensorB));
    for (int ch : {chPumpAPressure, chPumpBPressure, chPumpSPressure, chPumpADesiredFlow, chPumpBDesiredFlow})
        EXPECT_FALSE(w->ChannelShown(ch)) << ch;
    EXPECT_TRUE(w->ChannelShown(chFlowSensorB));
    EXPECT_EQ(form->treeModel().selected(), node); // a right click does not move the selection
}

TEST_F(MainFormFixture, ArchiveMadeByZipListsFilteredRunsAndReportsEncryption)
{
    const QString src = dir.path() + QStringLiteral("/src");
    makeRun(QStringLiteral("src/LogFiles/Run1"));
    makeRun(QStringLiteral("src/LogFiles/Run2"));
    writeFile(src, QStringLiteral("LogFiles/Run1/notes.doc"), "n");
    writeFile(src, QStringLiteral("LogFiles/Run3/Pump A.txt"), QByteArray());
    const QString zip = dir.path() + QStringLiteral("/runs.zip");
    zipWithTool(src, zip, {QStringLiteral("LogFiles")});
    const QString secret = dir.path() + QStringLiteral("/secret.zip");
    zipWithTool(src, secret, {QStringLiteral("LogFiles/Run1/Pump A.txt")}, {QStringLiteral("-P"), QStringLiteral("pw")});

    start();
    open(zip);
    EXPECT_EQ(windowTitles(), QStringList());
    TreeNode *logFiles = form->treeModel().findTopLevel(QStringLiteral("LogFiles"));
    ASSERT_TRUE(logFiles);
    ASSERT_EQ(logFiles->children.size(), 2u);
    EXPECT_EQ(logFiles->children[0]->record<TViewNodeData>()->folder, form->tempFolder() + "/LogFiles/Run1");
    EXPECT_TRUE(QFileInfo::exists(form->tempFolder() + "/LogFiles/Run1/commandLog.txt"));
    EXPECT_FALSE(QFileInfo::exists(form->tempFolder() + "/LogFiles/Run1/notes.doc"));
    EXPECT_TRUE(form->TreeView->isEnabled());
    EXPECT_EQ(form->UnZipProgressBar->value(), 0);

    clickNode(logFiles->children[1].get()); // a listed run opens when selected
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run2  (1)"}));

    open(secret);
    EXPECT_EQ(script.asked, QStringList({"Unzip error :4096 for file: LogFiles/Run1/Pump A.txt"}));
    EXPECT_EQ(form->mruList().entries().first(), secret);
}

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
    clickNode(runNode("A", "Run1"));
    form->action(Act::EditDelete1)->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(form->treeModel().findTopLevel(QStringLiteral("A")));
    EXPECT_EQ(windowTitles(), QStringList({"B/Run2  (1)", "B/Run3  (1)"}));

    form->action(Act::WindowCloseAll1)->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(form->MdiArea->subWindowList().isEmpty());
    EXPECT_TRUE(runNode("B", "Run2")); // the tree keeps its nodes
    EXPECT_EQ(runNode("B", "Run2")->image, imgRunNoWindow);

    form->action(Act::EditDeleteAll)->trigger();
    QApplication::processEvents();
    EXPECT_EQ(form->treeModel().rowCount(), 0);
}

TEST_F(MainFormFixture, RecentlyUsedListSurvivesARestart)
{
    const QString r1 = makeRun(QStringLiteral("d/L/Run1"));
    const QString r2 = makeRun(QStringLiteral("d/L/Run2"));
    start();
    open(r1 + QStringLiteral("/Pump A.txt"));
    open(r2 + QStringLiteral("/commandLog.txt"));
    open(dir.path() + QStringLiteral("/gone/Pump A.txt"));
    closeForm();

    start();
    const QStringList expected({dir.path() + "/gone/Pump A.txt", r2 + "/commandLog.txt", r1 + "/Pump A.txt"});
    EXPECT_EQ(form->mruList().entries(), expected);
    form->opening().File1Click();
    QAction *mru2 = form->opening().mruAction(1);
    EXPECT_TRUE(mru2->isVisible());
    EXPECT_EQ(mru2->text(), QStringLiteral("2 ") + r2 + "/commandLog.txt");
    EXPECT_FALSE(form->opening().mruAction(3)->isVisible());
    EXPECT_EQ(mru2->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    mru2->trigger();
    QApplication::processEvents();
    EXPECT_EQ(windowTitles(), QStringList({"L/Run2  (1)"}));
    EXPECT_EQ(form->mruList().entries().first(), r2 + "/commandLog.txt");
}

TEST_F(MainFormFixture, ColourChangesAndTheDefaultProfile)
{
    const QString r1 = makeRun(QStringLiteral("d/L/Run1"));
    start();
    open(r1 + QStringLiteral("/Pump A.txt"));
    TMDIChild *w = form->ActiveGraphWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->ChannelColor(chPumpAPressure), 0x0000FFu);
    TViewNodeData *rec = runNode("L", "Run1")->record<TViewNodeData>();

    form->action(Act::ChangeLineColor1)->trigger();
    EXPECT_TRUE(form->action(Act::ChangeLineColor1)->isChecked());
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Select line to change its color!"));
    script.colorAnswers.push_back(0x00FF00u);
    form->profileCommands().PickChannelColor(rec, chPumpBPressure);
    EXPECT_EQ(w->ChannelColor(chPumpBPressure), 0x00FF00u);
    TreeNode *pumpB = RunTreeModel::FindChannelNode(*rec, chPumpBPressure);
    EXPECT_EQ(pumpB->record<TChildNodeData>()->color, 0x00FF00u);
    EXPECT_EQ(pumpB->image, imgChannelShown);
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Ready."));
    script.colorAnswers.push_back(-1); // cancelled: nothing changes
    form->profileCommands().PickChannelColor(rec, chPumpAPressure);
    EXPECT_EQ(w->ChannelColor(chPumpAPressure), 0x0000FFu);

    script.confirmAnswers.push_back(false);
    form->action(Act::SetAsDefaultProfile1)->trigger();
    EXPECT_FALSE(QFileInfo::exists(ini) && QSettings(ini, QSettings::IniFormat).contains(QStringLiteral("LineColor2")));
    script.confirmAnswers.push_back(true);
    form->action(Act::SetAsDefaultProfile1)->trigger();
    EXPECT_TRUE(script.asked.contains(
        QStringLiteral("Set as default Profile?\nThis will overwrite the default profile for current user!")));
    {
        QSettings s(ini, QSettings::IniFormat);
        EXPECT_EQ(s.value(QStringLiteral("LineColor2")).toInt(), 0x00FF00);
        EXPECT_EQ(s.value(QStringLiteral("LineColor7")).toInt(), 0); // no node in plain mode
        EXPECT_EQ(s.value(QStringLiteral("ShowLine1")).toInt(), 1);
        EXPECT_EQ(s.value(QStringLiteral("ShowLine3")).toInt(), 0);
    }
    // the next run listed takes the new profile
    const QString r2 = makeRun(QStringLiteral("d/L/Run2"));
    open(r2 + QStringLiteral("/Pump A.txt"));
    TViewNodeData *rec2 = runNode("L", "Run2")->record<TViewNodeData>();
    EXPECT_EQ(RunTreeModel::FindChannelNode(*rec2, chPumpBPressure)->record<TChildNodeData>()->color, 0x00FF00u);
}

TEST_F(MainFormFixture, SplitterPositionIsKept)
{
    start();
    form->Splitter1->setSizes({320, 473});
    QApplication::processEvents();
    form->profileCommands().Splitter1Moved(form->LeftPanel->width());
    EXPECT_EQ(QSettings(ini, QSettings::IniFormat).value(QStringLiteral("SplitterPosition")).toInt(), 320);
    closeForm();
    start();
    EXPECT_EQ(form->LeftPanel->width(), 320);
}

TEST_F(MainFormFixture, TemporaryFolderGoesAtCloseReadOnlyFilesIncluded)
{
    const QString stale = program + QStringLiteral("/temp/old/x.txt");
    writeFile(program, QStringLiteral("temp/old/x.txt"), "left by a crash");
    start();
    EXPECT_EQ(form->tempFolder(), program + QStringLiteral("/temp"));
    EXPECT_TRUE(QFileInfo::exists(stale)); // reused as it is
    const QString ro = writeFile(form->tempFolder(), QStringLiteral("LogFiles/R/readonly.txt"), "x");
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    closeForm();
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/temp")));
}

TEST_F(MainFormFixture, DroppedArchiveIsOpenedAndPagesComeFromTheActiveRun)
{
    const QString src = dir.path() + QStringLiteral("/src");
    makeRun(QStringLiteral("src/L/Run1"));
    const QString zip = dir.path() + QStringLiteral("/drop.zip");
    zipWithTool(src, zip, {QStringLiteral("L")});
    start();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(zip)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const bool delivered = QApplication::sendEvent(form.get(), &drop);
    ASSERT_TRUE(runNode("L", "Run1")) << delivered << " " << script.asked.join(QLatin1Char('|')).toStdString()
                                      << form->mruList().entries().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->mruList().entries(), QStringList({zip}));

    clickNode(runNode("L", "Run1"));
    form->UpdateActions();
    ASSERT_TRUE(form->action(Act::ViewCommands1)->isEnabled());
    form->action(Act::ViewCommands1)->trigger();
    EXPECT_EQ(opener.opened, QStringList({form->tempFolder() + "/commandLog.html"}));
}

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

TEST_F(MainFormFixture, PathOnTheCommandLineIsOpenedAtStart)
{
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    start({QStringLiteral("/expertMode"), run + QStringLiteral("/Pump A.txt")});
    QApplication::processEvents();
    EXPECT_EQ(windowTitles(), QStringList({"L/Run1  (1)"}));
    EXPECT_TRUE(form->modes().expertMode);
}

} // namespace
