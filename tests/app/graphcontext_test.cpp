// The graph window's labels and areas kept per run (back when the run is opened again, saved
// after each change, removed by "Clear Annotations", a damaged file reported once) and its
// context menu: a still right click, the Menu key and Shift+F10 open it, a right drag pans
// and opens nothing; "Open Command Log Here" and "Open Error Log Here" open the pages at the
// job and the entry of the time pointed at; "Export Ticket Report..." writes the report.
#include "mainformfixture.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/runevents.h"
#include "report/annotationstore.h"
#include "report/runidentity.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace runscope;
using namespace runscope::test;

namespace {

struct GraphContext : MainFormFixture {
    QString runFolder;
    TMDIChild *w = nullptr;

    void openRun()
    {
        rungen::RunOptions opts;
        opts.durationSeconds = 1800;
        opts.errorLogs = true;
        runFolder = dir.path() + QStringLiteral("/d/LogFiles/Run1");
        rungen::generateRun(opts, runFolder);
        start();
        open(runFolder + QStringLiteral("/Pump A.txt"));
        reopen();
    }
    // Selects the run's node again after its window closed: a new window loads it.
    void reopen()
    {
        TreeNode *node = runNode("LogFiles", "Run1");
        ASSERT_TRUE(node);
        if (node->record<TViewNodeData>()->windows[0] == WindowId::None)
            clickNode(node);
        w = form->windows().graph(node->record<TViewNodeData>()->windows[0]);
        ASSERT_TRUE(w);
        form->UpdateActions();
        ASSERT_TRUE(WaitUntilDrawn(w->canvas(), 10000));
    }
    void closeWindows()
    {
        form->action(Act::WindowCloseAll1)->trigger();
        QApplication::processEvents();
        w = nullptr;
    }
    // A point on the line of the first shown channel with samples at a second.
    QPoint pointOnLine(int second) const
    {
        const ViewParams &v = w->canvas().requestedView();
        for (int c = 0; c < kChannelCount; ++c) {
            const SampleList &s = w->canvas().run().samples(c);
            if (c == chActivities || !w->ChannelShown(c) || s.empty())
                continue;
            const int h = w->ImagePanel()->height();
            return {int((second - v.xOffset) / v.xScale),
                    int(h - (s[std::size_t(second)].value - v.yOffset) / v.yScale)};
        }
        return {};
    }
    QStringList labelTexts() const
    {
        QStringList texts;
        for (std::size_t i = 0; i < w->canvas().labels().size(); ++i)
            texts << w->canvas().labels()[i].text;
        return texts;
    }
    QJsonArray savedLabels() const
    {
        QFile f(AnnotationStore().pathOf(identifyRunFolder(runFolder)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("labels")).toArray();
    }
    // Waits for the window's context menu, at most `ms` milliseconds; the menu or nullptr.
    QMenu *waitForMenu(int ms)
    {
        QMenu *opened = w->ContextMenu();
        if (opened)
            return opened;
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        const auto c = QObject::connect(w, &TMDIChild::ContextMenuOpened, &loop, [&](QMenu *m) {
            opened = m;
            loop.quit();
        });
        loop.exec();
        QObject::disconnect(c);
        return opened;
    }
    QByteArray openedPage()
    {
        if (opener.opened.isEmpty())
            return {};
        QFile f(opener.opened.last());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(GraphContext, LabelsComeBackWhenTheRunOpensAgainAndClearAnnotationsRemovesThem)
{
    openRun();
    ASSERT_TRUE(w->pointer().AddLabelAt(QStringLiteral("pressure <drop>"), pointOnLine(300).x(), pointOnLine(300).y()));
    ASSERT_TRUE(
        w->pointer().AddLabelAt(QStringLiteral("Area 0 start : 20.00"), pointOnLine(600).x(), pointOnLine(600).y()));
    ASSERT_EQ(savedLabels().size(), 2) << "saved at each change";
    EXPECT_EQ(savedLabels()[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("pressure <drop>"));

    closeWindows();
    reopen();
    EXPECT_EQ(labelTexts(), (QStringList{"pressure <drop>", "Area 0 start : 20.00"}));
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join('\n').toStdString();

    // Removing the latest label saves too; so does a new window after a restart of the program.
    ASSERT_TRUE(w->pointer().RemoveLatestLabel());
    EXPECT_EQ(savedLabels().size(), 1);
    closeForm();
    start();
    open(runFolder + QStringLiteral("/Pump A.txt"));
    reopen();
    EXPECT_EQ(labelTexts(), QStringList{"pressure <drop>"});

    form->action(Act::ClearAnnotations)->trigger();
    EXPECT_TRUE(labelTexts().isEmpty());
    EXPECT_FALSE(QFile::exists(AnnotationStore().pathOf(identifyRunFolder(runFolder))));
    closeWindows();
    reopen();
    EXPECT_TRUE(labelTexts().isEmpty());
}

TEST_F(GraphContext, ADamagedAnnotationFileIsReportedOnceAndTheRunOpens)
{
    rungen::RunOptions opts;
    opts.durationSeconds = 600;
    runFolder = dir.path() + QStringLiteral("/d/LogFiles/Run1");
    rungen::generateRun(opts, runFolder);
    const QString path = AnnotationStore().pathOf(identifyRunFolder(runFolder));
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), "{\"labels\": [{\"chan");
    start();
    open(runFolder + QStringLiteral("/Pump A.txt"));
    reopen();
    EXPECT_TRUE(w->dataLoaded());
    EXPECT_TRUE(labelTexts().isEmpty());
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains(QStringLiteral("could not be read"))) << script.messages[0].toStdString();
    EXPECT_FALSE(QFile::exists(path));
    // Set aside: not reported again.
    closeWindows();
    reopen();
    EXPECT_EQ(script.messages.size(), 1);
}

TEST_F(GraphContext, AStillRightClickOpensTheMenuAndARightDragPansWithoutIt)
{
    openRun();
    QWidget *panel = w->ImagePanel();
    w->canvas().SetRequestedView({600, -22, 1, 1});
    w->RequestRedraw(RedrawRequest::All().WithRecalc().Now());

    // A drag with the right button pans (toward later times here) and opens nothing.
    const double before = w->canvas().requestedView().xOffset;
    QTest::mousePress(panel, Qt::RightButton, {}, {300, 150});
    QMouseEvent move(QEvent::MouseMove, QPointF(240, 150), panel->mapToGlobal(QPointF(240, 150)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &move);
    QTest::mouseRelease(panel, Qt::RightButton, {}, {240, 150});
    EXPECT_GT(w->canvas().requestedView().xOffset, before);
    EXPECT_EQ(waitForMenu(1500), nullptr);

    // A still click: the menu, with the four commands, once a double click is no longer possible.
    QTest::mouseClick(panel, Qt::RightButton, {}, {100, 150});
    QMenu *menu = waitForMenu(3000);
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    EXPECT_EQ(captions, (QStringList{"Open Command Log Here", "Open Error Log Here", "Export Ticket Report...",
                                     "Clear Annotations"}));
    // The commands take the time where the menu was opened.
    const std::int64_t at =
        std::llround(w->canvas().requestedView().xOffset + 100 * w->canvas().requestedView().xScale);
    EXPECT_EQ(w->HereSeconds(), at);
    menu->close();
    QApplication::processEvents();

    // In label mode the right button takes the latest label back: no menu.
    form->action(Act::ApplyCoordinate1)->trigger();
    QTest::mouseClick(panel, Qt::RightButton, {}, {120, 150});
    EXPECT_EQ(waitForMenu(1500), nullptr);
    form->action(Act::ApplyCoordinate1)->trigger();

    // Shift+F10 and the Menu key: at once, in the middle when the pointer is elsewhere.
    QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier);
    menu = waitForMenu(100);
    ASSERT_NE(menu, nullptr);
    menu->close();
    QApplication::processEvents();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), w->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(w, &key);
    ASSERT_NE(w->ContextMenu(), nullptr);
    w->ContextMenu()->close();
    QApplication::processEvents();
}

TEST_F(GraphContext, HereCommandsOpenThePagesAtTheJobAndTheNearestEntry)
{
    openRun();
    const GraphCanvas &canvas = w->canvas();
    ASSERT_FALSE(canvas.events().entries.empty());
    ASSERT_FALSE(canvas.run().activities().empty());
    // The pointer over the graph gives the time.
    const QPoint at(400, 100);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), w->ImagePanel()->mapToGlobal(QPointF(at)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->ImagePanel(), &move);
    ASSERT_TRUE(w->pointer().pointerInside());
    const std::int64_t t = w->HereSeconds();
    EXPECT_EQ(t, std::llround(canvas.requestedView().xOffset + at.x() * canvas.requestedView().xScale));
    const PageTargets targets = PageTargetsAt(canvas.run(), canvas.events(), t);
    ASSERT_GE(targets.job, 0);
    ASSERT_NE(targets.entry, nullptr);

    form->action(Act::OpenCommandLogHere)->trigger();
    ASSERT_FALSE(opener.opened.isEmpty());
    EXPECT_TRUE(opener.opened.last().endsWith(QStringLiteral("/commandLog.here.html")));
    EXPECT_TRUE(openedPage().contains("url=commandLog.html#job-" + QByteArray::number(targets.job)))
        << openedPage().constData();
    QFile page(form->tempFolder() + QStringLiteral("/commandLog.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("id=\"job-" + QByteArray::number(targets.job) + "\""));

    form->action(Act::OpenErrorLogHere)->trigger();
    const QByteArray entryPage =
        targets.entry->fileName.toUtf8() + ".html#line-" + QByteArray::number(targets.entry->lineNumber);
    EXPECT_TRUE(openedPage().contains("url=" + entryPage)) << openedPage().constData();

    // Away from the graph: the middle of the view.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->ImagePanel(), &leave);
    const ViewParams &v = canvas.requestedView();
    EXPECT_EQ(w->HereSeconds(), std::llround(v.xOffset + (w->ImagePanel()->width() - 1) / 2 * v.xScale));
}

TEST_F(GraphContext, ExportTicketReportWritesTheRunWithItsLabels)
{
    openRun();
    ASSERT_TRUE(
        w->pointer().AddLabelAt(QStringLiteral("<script>x</script>"), pointOnLine(300).x(), pointOnLine(300).y()));
    const QString out = dir.path() + QStringLiteral("/ticket");
    script.saveAnswers.push_back(out);
    form->action(Act::ExportTicketReport)->trigger();
    QFile html(out + QStringLiteral(".html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray text = html.readAll();
    EXPECT_TRUE(text.contains("&lt;script&gt;x&lt;/script&gt;"));
    EXPECT_TRUE(text.contains("data:image/png;base64,"));
    EXPECT_TRUE(script.messages.isEmpty());

    // A folder that cannot be written: the error box says so.
    script.saveAnswers.push_back(dir.path() + QStringLiteral("/missing/folder/ticket.html"));
    form->action(Act::ExportTicketReport)->trigger();
    ASSERT_EQ(script.messages.size(), 1);
    EXPECT_TRUE(script.messages[0].contains(QStringLiteral("could not be written")));
}
