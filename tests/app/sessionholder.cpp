// A second running copy for the temporary-folder tests: holds a folder of its own under the
// base folder given, as the program does, prints its path, and ends (removing it) when its
// standard input closes.
#include "app/sessionfolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const runscope::SessionFolder session(QString::fromLocal8Bit(argv[1]));
    std::printf("%s\n", qPrintable(session.path()));
    std::fflush(stdout);
    char buffer[256];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    return session.path().isEmpty() ? 1 : 0;
}
