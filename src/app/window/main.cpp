// runscope: the program's window.
#include "commandicons.h"
#include "mainform.h"
#include "programhelp.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char **argv)
{
    // Help switches are answered before the QApplication is made. When they produce an answer, it
    // becomes the exit code and no window is built.
    if (const std::optional<int> answered = runscope::AnswerHelpSwitches(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setApplicationName(QStringLiteral("Runscope2"));
    // No display name: the platform would append it to the caption ("Runscope 2.0 — Runscope").
    QApplication::setWindowIcon(runscope::ProgramIcon());
    // A std::exception thrown while building the frame, or escaping the event loop, ends the
    // program with an error box and exit code 1.
    try {
        runscope::MainFormOptions options;
        // mid(1) drops the program's own path, leaving only the switches and paths the frame
        // reads.
        options.arguments = QApplication::arguments().mid(1);
        runscope::TMainForm form(options);
        form.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Runscope"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
