// Downloads one remote file through SftpSession (connect, log in, pipelined download) and
// prints the seconds of the whole call and of the transfer alone. The password comes from
// RUNSCOPE_PASSWORD. Usage: runscope-bench-remote HOST PORT USER KNOWN_HOSTS REMOTE LOCAL
#include "remote/sftpsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 7) {
        std::fputs("usage: runscope-bench-remote HOST PORT USER KNOWN_HOSTS REMOTE LOCAL\n", stderr);
        return 2;
    }
    runscope::SftpOptions o;
    o.host = a.at(1);
    o.port = a.at(2).toInt();
    o.user = a.at(3);
    o.knownHostsFile = a.at(4);
    o.password = qgetenv("RUNSCOPE_PASSWORD");
    if (qEnvironmentVariableIsSet("RUNSCOPE_BENCH_INFLIGHT"))
        o.requestsInFlight = qEnvironmentVariableIntValue("RUNSCOPE_BENCH_INFLIGHT");
    if (qEnvironmentVariableIsSet("RUNSCOPE_BENCH_BLOCK"))
        o.blockSize = static_cast<std::uint32_t>(qEnvironmentVariableIntValue("RUNSCOPE_BENCH_BLOCK"));
    QElapsedTimer whole;
    whole.start();
    try {
        runscope::SftpSession s;
        s.open(o);
        QElapsedTimer transfer;
        transfer.start();
        s.downloadFile(a.at(5).isEmpty() ? QString() : a.at(5), a.at(6));
        const double t = static_cast<double>(transfer.nsecsElapsed()) / 1e9;
        s.close(false);
        const double w = static_cast<double>(whole.nsecsElapsed()) / 1e9;
        const double mb = static_cast<double>(QFileInfo(a.at(6)).size()) / 1e6;
        std::printf("whole %.3f s  transfer %.3f s  %.1f MB/s\n", w, t, mb / t);
    } catch (const runscope::SftpError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
