// runscope-screenshot: the window program with a driver that takes its picture; for the
// README picture and the smoke runs, never installed.
//   runscope-screenshot OUT.png [--run TEXT] [--compare | --while-opening | --while-loading] [--context-menu] [PROGRAM
//   ARGUMENT...]
// The program arguments are those of runscope (a path to open, start-up switches).
#include "app/window/commandicons.h"
#include "app/window/mainform.h"
#include "screenshotrun.h"

#include <QApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.first().startsWith(QLatin1String("--"))) {
        std::fputs("usage: runscope-screenshot OUT.png [--run TEXT] [--compare | --while-opening | --while-loading] "
                   "[--context-menu] "
                   "[PROGRAM ARGUMENT...]\n",
                   stderr);
        return 2;
    }
    const QString out = arguments.takeFirst();
    QString wantedRun;
    bool compare = false;
    bool whileOpening = false;
    bool contextMenu = false;
    bool whileLoading = false;
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--compare")) {
            compare = true;
        } else if (option == QLatin1String("--while-opening")) {
            whileOpening = true;
        } else if (option == QLatin1String("--while-loading")) {
            whileLoading = true;
        } else if (option == QLatin1String("--context-menu")) {
            contextMenu = true;
        } else if (option == QLatin1String("--run") && !arguments.isEmpty()) {
            wantedRun = arguments.takeFirst();
        } else {
            std::fprintf(stderr, "runscope-screenshot: unknown option %s\n", qPrintable(option));
            return 2;
        }
    }
    // The same identity as runscope: the same settings store and temporary folder.
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Runscope2"));
    QApplication::setWindowIcon(runscope::ProgramIcon());
    try {
        runscope::MainFormOptions options;
        options.arguments = arguments;
        runscope::TMainForm form(options);
        form.show();
        auto *shot = new runscope::ScreenshotRun(form, out, wantedRun, compare, whileOpening, contextMenu);
        shot->whileLoading = whileLoading;
        return QApplication::exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-screenshot: %s\n", e.what());
        return 1;
    }
}
