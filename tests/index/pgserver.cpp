/*
 * Starts a private PostgreSQL server for the tests and stops it again when the object is
 * destroyed. The constructor first finds the newest installed server programs. Under root it hands
 * the temporary folder to "nobody". It then runs initdb and `pg_ctl start` through run().
 * m_started becomes true only when every step succeeds; any failure returns early with its reason
 * in m_failure, which callers must check before using url(). The destructor stops the server only
 * if m_started is set, and url() points at the socket in the temporary folder.
 */
#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace runscope::test {

namespace {

// The newest installed server's programs.
QString serverBinFolder()
{
    // Each subfolder name is read as a version number; toInt() gives 0 for names that are not
    // numbers, so those sort last.
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Highest first, so the loop returns the newest folder that has both programs, e.g. "16"
    // before "15".
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/") + v + QStringLiteral("/bin");
        if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    // Empty when no version has both initdb and pg_ctl; the constructor reports that as no server
    // installed.
    return {};
}

} // namespace

PostgresServer::PostgresServer()
{
    m_bin = serverBinFolder();
    if (m_bin.isEmpty()) {
        m_failure = QStringLiteral("no PostgreSQL server installed (Debian package postgresql)");
        return;
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    // Effective UID 0 makes run() start every server program as "nobody" through runuser.
    m_asNobody = geteuid() == 0;
    if (m_asNobody) {
        // The server's own folder belongs to its user; the way there must be open to it.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // Bounded to 10 s; if the folder cannot be handed over, setup ends here with m_started
        // still false.
        QProcess chown;
        chown.start(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), m_dir.path()});
        if (!chown.waitForFinished(10000) || chown.exitCode() != 0) {
            m_failure = QStringLiteral("cannot hand the server's folder to nobody");
            return;
        }
    }
    // The data folder sits inside the temporary folder, so initdb creates it as whichever user
    // run() uses.
    const QString data = m_dir.path() + QStringLiteral("/data");
    // The user "runscope" with trust authentication is what url() names, so connections need no
    // password.
    if (!run(QStringLiteral("initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("runscope"), QStringLiteral("-A"),
              QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
              QStringLiteral("--no-sync")},
             120000))
        return;
    // An empty listen_addresses turns TCP off, so the only way in is the Unix socket that -k
    // places in the temporary folder.
    const QString options =
        QStringLiteral("-k %1 -c listen_addresses= -c fsync=off -c max_connections=40").arg(m_dir.path());
    // -w -t 60 makes pg_ctl wait up to 60 s for the server; the 90 s outer bound is longer, so
    // pg_ctl's own timeout shows up first.
    if (!run(QStringLiteral("pg_ctl"),
             {QStringLiteral("-D"), data, QStringLiteral("-l"), m_dir.path() + QStringLiteral("/server.log"),
              QStringLiteral("-o"), options, QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
              QStringLiteral("start")},
             90000)) {
        // On a failed start, the server log is appended to the reason run() already set.
        QFile log(m_dir.path() + QStringLiteral("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            m_failure += QStringLiteral("\n") + QString::fromLocal8Bit(log.readAll());
        return;
    }
    // Set only after both steps succeed; the destructor relies on it to know there is a server to
    // stop.
    m_started = true;
}

PostgresServer::~PostgresServer()
{
    // Immediate mode stops at once without waiting for open client connections.
    if (m_started)
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), m_dir.path() + QStringLiteral("/data"), QStringLiteral("-m"),
             QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("30"),
             QStringLiteral("stop")},
            40000);
}

QString PostgresServer::url() const
{
    return QStringLiteral("postgresql://runscope@/postgres?host=") + m_dir.path();
}

bool PostgresServer::run(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.setWorkingDirectory(m_dir.path());
    // Merged channels let a failure message carry both the stdout and the stderr of the program.
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = m_bin + QLatin1Char('/') + program;
    if (m_asNobody)
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), path} + args);
    else
        p.start(path, args);
    if (!p.waitForStarted(10000)) {
        m_failure = program + QStringLiteral(" did not start");
        return false;
    }
    // On timeout the process is killed and given 5 s to be reaped before the failure is recorded.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        m_failure = program + QStringLiteral(" did not finish in time");
        return false;
    }
    // A crash counts as a failure just like a nonzero exit code; the program's output becomes the
    // reason.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_failure = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

} // namespace runscope::test
