// runscope: the program's window.
#include "mainform.h"
#include "mdichild.h"
#include "runtree.h"
#include "runtreeview.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <exception>

namespace {

// RUNSCOPE_SCREENSHOT=FILE.png: once the path given on the command line is open, select a
// run (the first whose name holds RUNSCOPE_SCREENSHOT_RUN, else the first), let it draw,
// save a picture of the whole window and quit. Used for the README picture and the smoke run.
void scheduleScreenshot(runscope::TMainForm &form, const QString &file)
{
    const QString wanted = qEnvironmentVariable("RUNSCOPE_SCREENSHOT_RUN");
    QTimer::singleShot(1500, &form, [&form, wanted] {
        runscope::TreeNode *pick = nullptr;
        for (const auto &folder : form.tree().topLevel())
            for (const auto &run : folder->children)
                if (!pick || (!wanted.isEmpty() && run->text.contains(wanted) && !pick->text.contains(wanted)))
                    pick = run.get();
        if (pick) {
            form.tree().Select(pick);
            form.TreeView->expand(form.tree().indexOf(pick));
        }
    });
    QTimer::singleShot(3000, &form, [&form] {
        if (runscope::TMDIChild *w = form.ActiveGraphWindow()) {
            if (auto *sub = w->parentWidget())
                sub->showMaximized();
        }
    });
    QTimer::singleShot(4000, &form, [&form] {
        if (runscope::TMDIChild *w = form.ActiveGraphWindow())
            w->ScaleToFitWindow();
    });
    QTimer::singleShot(6000, &form, [&form, file] {
        const bool saved = form.grab().save(file);
        form.close(); // the closing sequence: windows, settings, temporary folder
        QApplication::exit(saved ? 0 : 3);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Runscope2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Runscope"));
    try {
        runscope::MainFormOptions options;
        options.arguments = QApplication::arguments().mid(1);
        runscope::TMainForm form(options);
        form.resize(1100, 700);
        form.show();
        const QString screenshot = qEnvironmentVariable("RUNSCOPE_SCREENSHOT");
        if (!screenshot.isEmpty())
            scheduleScreenshot(form, screenshot);
        const int rc = QApplication::exec();
        return rc;
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Runscope"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
