/*
 * Entry point of runscope-cli. Help requests are answered from the raw arguments before any Qt
 * application exists. Then one application object is built and the first argument is dispatched to
 * the matching run…Command function, whose value becomes the exit code. Commands that draw text
 * (render, interact, compare, and report ticket) get a QGuiApplication on the offscreen platform;
 * all others get a QCoreApplication. The file also defines the shared exits: usageError for bad
 * arguments and drawingTimedOut for a drawing that never finished.
 */
#include "commands.h"
#include "help.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace runscope::cli;

namespace {

constexpr const char *kUsage =
    "usage: runscope-cli <command> ...\n"
    "  load FOLDER [--expert] [--on-error ok|cancel] [--summary]\n"
    "  open PATH --temp DIR [--expert]\n"
    "  page commandlog|errorlogs|method|config RUN_FOLDER --out DIR ...\n"
    "  report summary|flushair RUN_FOLDER... ...\n"
    "  report ticket RUN_FOLDER --out FILE.html [--view X,Y,SX,SY | --fit] [--channels LIST] [--size WxH]\n"
    "  render RUN_FOLDER --out FILE.png [--size WxH] [--channels LIST] [--view X,Y,SX,SY | --fit | --max-y] "
    "[--expert]\n"
    "  interact RUN_FOLDER --script FILE [--size WxH] [--channels LIST] [--view X,Y,SX,SY | --fit | --max-y] "
    "[--expert] [--out FILE.png]\n"
    "  remote list ROOT [ID] | remote fetch ROOT/ID/FILE --temp DIR [--expert]\n"
    "         [--host H] [--port P] [--user U] [--known-hosts FILE]  (password: RUNSCOPE_PASSWORD or the stored one)\n"
    "  compare RUN_FOLDER RUN_FOLDER... [--size WxH] [--out FILE.png]\n"
    "  index add|find|trend|stats ...  (the run index; see README)\n";

} // namespace

// Prints "runscope-cli: " and the text to stderr in the local 8-bit encoding. It returns 2 so that
// command functions can return it directly as their exit code.
int runscope::cli::usageError(const QString &text)
{
    std::fprintf(stderr, "runscope-cli: %s\n", text.toLocal8Bit().constData());
    return 2;
}

int runscope::cli::drawingTimedOut()
{
    std::fprintf(stderr, "runscope-cli: the drawing did not finish in time\n");
    return 1;
}

int main(int argc, char **argv)
{
    {
        QStringList args;
        for (int i = 1; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        // When answerHelp handles the arguments, its value is the exit code and no application
        // object is ever created.
        if (const std::optional<int> answered = answerHelp(args, kUsage))
            return *answered;
    }
    // render draws text, which needs the font database of a GUI application; it runs on
    // the offscreen platform, so no display is needed.
    const bool drawsText =
        argc > 1 && (std::strcmp(argv[1], "render") == 0 || std::strcmp(argv[1], "interact") == 0 ||
                     std::strcmp(argv[1], "compare") == 0 ||
                     (argc > 2 && std::strcmp(argv[1], "report") == 0 && std::strcmp(argv[2], "ticket") == 0));
    // The variable must be set before the QGuiApplication is constructed, because the platform
    // plugin is chosen during construction.
    if (drawsText)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        drawsText ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The program name is dropped, so args starts with the command word.
    QStringList args = QCoreApplication::arguments().mid(1);
    // Both a missing command and an unknown one print the usage and exit with 2.
    if (args.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("load"))
        return runLoadCommand(args);
    if (command == QLatin1String("open"))
        return runOpenCommand(args);
    if (command == QLatin1String("page"))
        return runPageCommand(args);
    if (command == QLatin1String("report"))
        return runReportCommand(args);
    if (command == QLatin1String("remote"))
        return runRemoteCommand(args);
    if (command == QLatin1String("render"))
        return runRenderCommand(args);
    if (command == QLatin1String("interact"))
        return runInteractCommand(args);
    if (command == QLatin1String("compare"))
        return runCompareCommand(args);
    if (command == QLatin1String("index"))
        return runIndexCommand(args);
    std::fputs(kUsage, stderr);
    return 2;
}
