// Opening from the frame: the open command, archives, the recently-used list, drops and
// the path on the command line, in the real window under the offscreen platform.
#include "app/treepictures.h"
#include "mainformfixture.h"

#include <QEvent>
#include <QTimer>

#include <QToolButton>
#include <functional>

using namespace runscope;
using namespace runscope::test;

namespace {

// About 60 MB of logs in five runs L/Run1..5 that inflate for a while, zipped by the zip tool.
QString largeArchive(const QString &folder)
{
    // Grows one log past 12 MiB of varied lines; five copies give about 60 MB, so unzipping takes
    // long enough to be watched and cancelled.
    const QString src = folder + QStringLiteral("/src");
    QByteArray log;
    for (int i = 0; log.size() < (12 << 20); ++i)
        log += "13:" + QByteArray::number(10 + i % 50) + ":00.000\t" + QByteArray::number(i * 7919 % 100003) + "\r\n";
    for (int r = 1; r <= 5; ++r)
        writeFile(src, QStringLiteral("L/Run%1/Pump A.txt").arg(r), log);
    const QString zip = folder + QStringLiteral("/large.zip");
    zipWithTool(src, zip, {QStringLiteral("L")});
    return zip;
}

// The threads of this process.
qsizetype threadCount()
{
    // On Linux each entry under /proc/self/task is one thread; tests compare the count before and
    // after an opening to see its worker thread joined.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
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
    // Pump A pressure is shown for the run and Pump S pressure is not.
    EXPECT_TRUE(window(0)->ChannelShown(chPumpAPressure));
    EXPECT_FALSE(window(0)->ChannelShown(chPumpSPressure));
    EXPECT_EQ(form->mruList().entries(), QStringList({run + "/Pump A.txt"}));
    EXPECT_EQ(form->StatusPanels[0]->text(), QStringLiteral("Ready."));
    EXPECT_EQ(NodePicture(*node, false), imgRunActive);
    // the loader reached the tree through the window's host
    EXPECT_FALSE(RunTreeModel::FindChannelNode(*node->record<TViewNodeData>(), chPumpAPressure)
                     ->record<TChildNodeData>()
                     ->sourceFile.isEmpty());

    // Selects the parent first, so that the later click selects the run again.
    clickNode(node->parent);
    // As the platform reports them: the modifier state before the key changed it.
    QKeyEvent ctrlDown(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(form->TreeView, &ctrlDown);
    EXPECT_TRUE(form->keys().ctrl);
    // With Ctrl held, clicking the open run opens a second window, numbered (2).
    clickNode(node);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(form->TreeView, &ctrlUp);
    EXPECT_FALSE(form->keys().ctrl);
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run1  (1)", "LogFiles/Run1  (2)"}));
    EXPECT_EQ(RunTreeNavigation::CountRunWindows(*node->record<TViewNodeData>()), 2);
}

TEST_F(MainFormFixture, ArchiveMadeByZipListsFilteredRunsAndReportsEncryption)
{
    const QString src = dir.path() + QStringLiteral("/src");
    makeRun(QStringLiteral("src/LogFiles/Run1"));
    makeRun(QStringLiteral("src/LogFiles/Run2"));
    writeFile(src, QStringLiteral("LogFiles/Run1/notes.doc"), "n");
    // Run3's only log is empty, so Run3 must not be listed.
    writeFile(src, QStringLiteral("LogFiles/Run3/Pump A.txt"), QByteArray());
    const QString zip = dir.path() + QStringLiteral("/runs.zip");
    zipWithTool(src, zip, {QStringLiteral("LogFiles")});
    const QString secret = dir.path() + QStringLiteral("/secret.zip");
    zipWithTool(src, secret, {QStringLiteral("LogFiles/Run1/Pump A.txt")},
                {QStringLiteral("-P"), QStringLiteral("pw")});

    start();
    open(zip);
    EXPECT_EQ(windowTitles(), QStringList());
    TreeNode *logFiles = form->treeModel().findTopLevel(QStringLiteral("LogFiles"));
    ASSERT_TRUE(logFiles);
    ASSERT_EQ(logFiles->children.size(), 2u);
    EXPECT_EQ(logFiles->children[0]->record<TViewNodeData>()->folder, form->tempFolder() + "/runs/LogFiles/Run1");
    EXPECT_TRUE(QFileInfo::exists(form->tempFolder() + "/runs/LogFiles/Run1/commandLog.txt"));
    EXPECT_FALSE(QFileInfo::exists(form->tempFolder() + "/runs/LogFiles/Run1/notes.doc"));
    EXPECT_TRUE(form->TreeView->isEnabled());
    // The tree is enabled again and the bar is back at 0 once the archive is listed.
    EXPECT_EQ(form->UnZipProgressBar->value(), 0);

    clickNode(logFiles->children[1].get()); // a listed run opens when selected
    EXPECT_EQ(windowTitles(), QStringList({"LogFiles/Run2  (1)"}));

    open(secret);
    EXPECT_EQ(script.asked, QStringList({"Unzip error :4096 for file: LogFiles/Run1/Pump A.txt"}));
    // The archive whose member could not be unzipped still goes to the top of the recently-used
    // list.
    EXPECT_EQ(form->mruList().entries().first(), secret);
}

TEST_F(MainFormFixture, RecentlyUsedListSurvivesARestart)
{
    const QString r1 = makeRun(QStringLiteral("d/L/Run1"));
    const QString r2 = makeRun(QStringLiteral("d/L/Run2"));
    start();
    open(r1 + QStringLiteral("/Pump A.txt"));
    open(r2 + QStringLiteral("/commandLog.txt"));
    open(dir.path() + QStringLiteral("/gone/Pump A.txt"));
    // The list must be kept across closing and starting the form, most recent first, including the
    // path that does not exist.
    closeForm();

    start();
    const QStringList expected({dir.path() + "/gone/Pump A.txt", r2 + "/commandLog.txt", r1 + "/Pump A.txt"});
    EXPECT_EQ(form->mruList().entries(), expected);
    // After the File menu handler runs, the second action shows entry 2 with its number. The
    // fourth action is hidden, since the list has only three entries.
    form->opening().File1Click();
    QAction *mru2 = form->opening().mruAction(1);
    EXPECT_TRUE(mru2->isVisible());
    EXPECT_EQ(mru2->text(), QStringLiteral("2 ") + r2 + "/commandLog.txt");
    EXPECT_FALSE(form->opening().mruAction(3)->isVisible());
    EXPECT_EQ(mru2->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F2));
    mru2->trigger();
    // The triggered opening takes effect only once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(windowTitles(), QStringList({"L/Run2  (1)"}));
    EXPECT_EQ(form->mruList().entries().first(), r2 + "/commandLog.txt");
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
    // The archive URL is accepted on drag enter, so the drop that follows reaches the form.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    const bool delivered = QApplication::sendEvent(form.get(), &drop);
    // The archive unzips in the background, so the test waits before checking the tree.
    waitForOpenings();
    // On failure, prints whether the drop was delivered, the questions asked and the list entries,
    // to tell a rejected drop from a failed opening.
    ASSERT_TRUE(runNode("L", "Run1")) << delivered << " " << script.asked.join(QLatin1Char('|')).toStdString()
                                      << form->mruList().entries().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->mruList().entries(), QStringList({zip}));

    clickNode(runNode("L", "Run1"));
    form->UpdateActions();
    ASSERT_TRUE(form->action(Act::ViewCommands1)->isEnabled());
    form->action(Act::ViewCommands1)->trigger();
    // The commands page is written into the frame's temporary folder and handed to the opener
    // fake.
    EXPECT_EQ(opener.opened, QStringList({form->tempFolder() + "/commandLog.html"}));
}

TEST_F(MainFormFixture, PathOnTheCommandLineIsOpenedAtStart)
{
    const QString run = makeRun(QStringLiteral("d/L/Run1"));
    // The /expertMode switch is applied, and the path after it is opened at start.
    start({QStringLiteral("/expertMode"), run + QStringLiteral("/Pump A.txt")});
    QApplication::processEvents();
    EXPECT_EQ(windowTitles(), QStringList({"L/Run1  (1)"}));
    EXPECT_TRUE(form->modes().expertMode);
}

TEST_F(MainFormFixture, OpeningsAskedForMeanwhileFollowInTurn)
{
    std::vector<PyMember> members;
    // 449 members that are not logs come before the only log, so the archive is still unzipping
    // when the second opening is asked for.
    for (int i = 0; i < 449; ++i)
        members.push_back({QStringLiteral("L/R%1/notes%1.doc").arg(i), QByteArrayLiteral("x")});
    const QString runFolder = makeRun(QStringLiteral("src/L/Run1"));
    members.push_back({QStringLiteral("L/Run1/Pump A.txt"), readFile(runFolder + QStringLiteral("/Pump A.txt"))});
    const QString zip = dir.path() + QStringLiteral("/big.zip");
    zipWithPython(zip, members);
    const QString other = makeRun(QStringLiteral("d/M/Run2"));
    start();

    form->opening().OpenDataSet(zip, zip);
    ASSERT_TRUE(form->opening().opening()); // unzipping in the background
    form->opening().OpenDataSet(other + QStringLiteral("/Pump A.txt"), other + QStringLiteral("/Pump A.txt"));
    // The log opening waits for the archive to finish instead of running beside it.
    EXPECT_FALSE(runNode("M", "Run2")); // waits for the archive
    waitForOpenings();
    EXPECT_TRUE(runNode("L", "Run1"));
    EXPECT_TRUE(runNode("M", "Run2"));
    // The opening asked for later comes first in the list.
    EXPECT_EQ(form->mruList().entries(), QStringList({other + QStringLiteral("/Pump A.txt"), zip}));
    EXPECT_TRUE(form->TreeView->isEnabled());
}

TEST_F(MainFormFixture, WindowKeepsServingEventsWhileALargeArchiveUnzipsAndCancelEndsIt)
{
    const QString zip = largeArchive(dir.path());
    start();

    int ticksWhileOpening = 0;
    QTimer timer;
    timer.setInterval(10);
    // Counts timer ticks while an opening runs, to show the event loop keeps serving events during
    // the unzipping.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (form->opening().opening())
            ++ticksWhileOpening;
    });
    timer.start();
    form->opening().OpenDataSet(zip, zip);
    waitForOpenings();
    EXPECT_GT(ticksWhileOpening, 0);
    EXPECT_EQ(form->treeModel().findTopLevel(QStringLiteral("L"))->children.size(), 5u);
    EXPECT_FALSE(form->CancelDownloadButton->isVisible());

    // Opened again, cancelled once the bar moves: the earlier copy and its runs stay.
    const QByteArray earlier = readFile(form->tempFolder() + QStringLiteral("/large/L/Run5/Pump A.txt"));
    bool clicked = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Clicks only once, and only after the bar has moved, so the cancel lands during the
        // extraction of the new copy.
        if (!clicked && form->CancelDownloadButton->isVisible() && form->UnZipProgressBar->value() > 0) {
            clicked = true;
            QTest::mouseClick(form->CancelDownloadButton, Qt::LeftButton);
        }
    });
    form->opening().OpenDataSet(zip, zip);
    waitForOpenings();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(form->treeModel().findTopLevel(QStringLiteral("L"))->children.size(), 5u);
    EXPECT_EQ(readFile(form->tempFolder() + QStringLiteral("/large/L/Run5/Pump A.txt")), earlier);
    // No hidden .large working folder is left behind.
    EXPECT_EQ(QDir(form->tempFolder()).entryList({QStringLiteral(".large*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
    EXPECT_FALSE(form->CancelDownloadButton->isVisible());
    EXPECT_EQ(form->UnZipProgressBar->value(), 0);
}

TEST_F(MainFormFixture, QuittingDuringAnOpeningEndsItsWorkAndLeavesNoFiles)
{
    const QString zip = largeArchive(dir.path());
    struct Case {
        const char *name;
        bool exitCommand; // else the frame goes without being closed first
    };
    for (const Case c : {Case{"File > Exit", true}, Case{"frame destroyed", false}}) {
        SCOPED_TRACE(c.name);
        start();
        const QString temp = form->tempFolder();
        const qsizetype threadsBefore = threadCount();
        form->opening().OpenDataSet(zip, zip);
        ASSERT_TRUE(form->opening().opening());
        { // until the bar moves: part of the archive is on disk
            QEventLoop loop;
            // Waits for the first positive bar value, capped at 60 s.
            QObject::connect(form->UnZipProgressBar, &QProgressBar::valueChanged, &loop, [&](int value) {
                if (value > 0)
                    loop.quit();
            });
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        ASSERT_GT(form->UnZipProgressBar->value(), 0);
        ASSERT_TRUE(form->opening().opening());
        ASSERT_TRUE(QFileInfo::exists(temp + QStringLiteral("/large/L/Run1")));

        if (c.exitCommand)
            form->action(Act::FileExit1)->trigger();
        // Destroying the frame stops and joins the worker before the frame's temporary folder is
        // removed.
        form.reset();
        QApplication::processEvents();
        // The work was stopped and joined before the frame's folder went: nothing it wrote stays.
        EXPECT_FALSE(QFileInfo::exists(temp));
        EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/temp")));
        // Same thread count as before the opening: the worker thread has ended.
        EXPECT_EQ(threadCount(), threadsBefore);
    }
}

// Holds back every call the opening's work queues for the frame: what it asks for stays
// unanswered.
class HeldCalls : public QObject {
public:
    std::function<void()> onHeld;
    int held = 0;

protected:
    // Swallows queued meta-calls addressed to a DataSetOpener, so the worker's requests to the
    // frame never run; the first held call fires onHeld.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall || !qobject_cast<DataSetOpener *>(receiver))
            return false;
        if (held++ == 0 && onHeld)
            onHeld();
        // Returning true keeps the event from ever reaching the opener.
        return true;
    }
};

TEST_F(MainFormFixture, QuittingWhileTheOpeningWaitsForAnAnswerEndsIt)
{
    const QString zip = largeArchive(dir.path());
    start();
    const QString temp = form->tempFolder();
    const qsizetype threadsBefore = threadCount();
    HeldCalls holding;
    QEventLoop loop;
    holding.onHeld = [&] { loop.quit(); };
    // Installed on the application so it sees calls queued to the opener from the worker thread.
    qApp->installEventFilter(&holding);
    form->opening().OpenDataSet(zip, zip);
    ASSERT_TRUE(form->opening().opening());
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    // The work's first report and its question "go on?" are queued and never run: the
    // work waits for the answer.
    ASSERT_EQ(holding.held, 1);

    form->action(Act::FileExit1)->trigger();
    form.reset();
    QApplication::processEvents();
    // Removed only after the frame is gone, so no held call runs late.
    qApp->removeEventFilter(&holding);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(threadCount(), threadsBefore);
}

// Arguments starting with / or - count as switches, except an absolute path that exists. The first
// argument that is not a switch is the path, and an empty result means no path.
TEST(OpeningCommandsPath, TheFirstArgumentThatIsNoSwitchIsThePath)
{
    QTemporaryDir dir;
    const QString existing = dir.path() + QStringLiteral("/run.zip");
    writeFile(dir.path(), QStringLiteral("run.zip"), "PK");
    struct Case {
        QStringList args;
        QString path;
    };
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("/expertMode")}, {}},
        {{QStringLiteral("/expertMode"), QStringLiteral("runs/a.zip")}, QStringLiteral("runs/a.zip")},
        {{QStringLiteral("-platform"), QStringLiteral("x.txt")}, QStringLiteral("x.txt")},
        {{existing, QStringLiteral("/dtfMode")}, existing}, // an absolute path that exists is no switch
        {{QStringLiteral("/no/such/file.zip")}, {}},
        {{QStringLiteral("a.txt"), QStringLiteral("b.txt")}, QStringLiteral("a.txt")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OpeningCommands::PathArgument(c.args), c.path) << c.args.join(QLatin1Char(' ')).toStdString();
    // "Open with" on several files passes them all; each is opened.
    EXPECT_EQ(OpeningCommands::PathArguments(
                  {QStringLiteral("a.txt"), QStringLiteral("/expertMode"), existing, QStringLiteral("b.zip")}),
              (QStringList{QStringLiteral("a.txt"), existing, QStringLiteral("b.zip")}));
}

} // namespace
