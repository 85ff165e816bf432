#pragma once
// The real main window under Qt's offscreen platform, with scripted questions, a recording
// opener, its own program folder and settings file, and generated runs.

#include "app/shellfolders.h"
#include "app/treenavigation.h"
#include "app/window/aboutbox.h"
#include "app/window/mainform.h"
#include "app/window/mdiwindows.h"
#include "app/window/openingcommands.h"
#include "app/window/profilecommands.h"
#include "app/window/runtreeview.h"
#include "app/workspace.h"
#include "graph/widgets/mdichild.h"
#include "ziptools.h"

#include "logdata/seams.h"
#include "rungenerator.h"
#include "testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace runscope::test {

struct MainFormFixture : ::testing::Test {
    QTemporaryDir dir;
    QString program;
    QString ini;
    ScriptedPorts script;
    RecordingOpener opener;
    std::unique_ptr<TMainForm> form;
    PrintService *printing = nullptr; // set before start(): the frame's print dialog and printer
    QString dataFolder;               // set before start(): where the shipped files lie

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
        o.printService = printing;
        o.dataFolder = dataFolder;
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
        const QModelIndex index = form->treeModel().indexOf(node);
        if (form->TreeView->currentIndex() == index && form->treeModel().selected() != node) {
            // The row is current without being selected (an archive's first run): a real
            // click, since setting the current row again changes nothing.
            form->TreeView->scrollTo(index);
            QTest::mouseClick(form->TreeView->viewport(), Qt::LeftButton, {},
                              form->TreeView->visualRect(index).center());
        } else {
            form->TreeView->setCurrentIndex(index);
        }
        QApplication::processEvents();
        waitForLoads();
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
        waitForOpenings();
        waitForLoads();
    }
    // Runs load in the background: waits (events running) until no graph window loads.
    void waitForLoads(int deadlineMs = 60000)
    {
        RunWorkspace &workspace = form->windows().workspace();
        QEventLoop loop;
        QObject::connect(&workspace, &RunWorkspace::loadEnded, &loop, [&] {
            if (!workspace.AnyLoading())
                loop.quit();
        });
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        if (workspace.AnyLoading())
            loop.exec();
        ASSERT_FALSE(workspace.AnyLoading()) << "a run still loads";
    }
    // Archives unzip in the background: waits (events running) until no opening runs.
    void waitForOpenings(int deadlineMs = 60000)
    {
        if (!form->opening().opening())
            return;
        QEventLoop loop;
        QObject::connect(&form->opening(), &OpeningCommands::openingsEnded, &loop, &QEventLoop::quit);
        QTimer::singleShot(deadlineMs, &loop, &QEventLoop::quit);
        loop.exec();
        ASSERT_FALSE(form->opening().opening()) << "an opening still runs";
    }
};

} // namespace runscope::test
