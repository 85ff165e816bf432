// runscope: the program's window.
#include "mainform.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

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
        form.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Runscope"), QString::fromLocal8Bit(e.what()));
        return 1;
    }
}
