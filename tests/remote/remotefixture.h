#pragma once
// The support server of the remote tests: one sshd for the whole test program, serving a
// prepared tree of roots, connection IDs, archives (made with `zip`) and customer messages.

#include "sshserver.h"

#include <QString>
#include <gtest/gtest.h>

namespace runscope::test {

// The tree the server shows (a folder on this machine) and the server; started on first use.
struct RemoteServer {
    static RemoteServer &instance();
    bool running = false;
    QString skipReason;
    QTemporaryDir treeDir;
    QString tree;
    SshServer server;

    // The archive with a whole run and its customer message.
    static QString runArchive() { return QStringLiteral("2024-05-01_10-20-30.zip"); }
    static QByteArray messageText() { return QByteArray("Pump A leaks\r\nsince Monday\nplease check"); }
    QByteArray runArchiveBytes;

private:
    RemoteServer();
};

// Skips the test when the server cannot run here.
#define REQUIRE_SERVER()                                                                                               \
    do {                                                                                                               \
        if (!::runscope::test::RemoteServer::instance().running)                                                       \
            GTEST_SKIP() << ::runscope::test::RemoteServer::instance().skipReason.toStdString();                       \
    } while (false)

} // namespace runscope::test
