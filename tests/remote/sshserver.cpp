/*
 * Runs a private sshd for the remote tests. The constructor sets up the shared test account and
 * its password once per program. start() writes a host key and a configuration into the server's
 * temporary folder, launches sshd in the foreground with its log in a file, and waits until that
 * log says it listens. stop() and signalConnections() find the per-connection processes by
 * following parent links in /proc. fingerprint() reads the SHA-256 fingerprint of the current
 * public key. The port is picked at the first start and kept for every restart, so clients see one
 * host entry whose key can change.
 */
#include "sshserver.h"

#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>

#include <csignal>
#include <set>
#include <unistd.h>

namespace runscope::test {

namespace {

// Checked by unavailableReason() and launched by start().
const char *const kSshd = "/usr/sbin/sshd";

// True only when the program starts within 10 s, ends within 20 s on its own and exits with code
// 0. Closing the write channel even without input gives programs that read stdin, such as
// chpasswd, an end of input.
bool run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return false;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool accountExists(const QString &name)
{
    return run(QStringLiteral("id"), {QStringLiteral("-u"), name});
}

// Port 0 lets the system choose a free port; 0 is returned when even that fails. The probe stops
// listening when it goes out of scope, so sshd can bind the port afterwards.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Processes whose parent chain leads to `root` (not `root` itself).
std::set<int> descendants(int root)
{
    // Starts from the root and grows until a whole pass over /proc adds nothing. A child can be
    // listed before its parent has been found, and a second pass catches it.
    std::set<int> found{root};
    bool grew = true;
    while (grew) {
        grew = false;
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            bool ok = false;
            const int pid = it.next().section(QLatin1Char('/'), -1).toInt(&ok);
            if (!ok || found.count(pid))
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // The command name in parentheses may itself hold spaces or ')', so the last ')' marks
            // where the fixed fields begin.
            const qsizetype close = line.lastIndexOf(')');
            // After ") " the fields are state, then parent pid: for "812 (sshd) S 790 ..."
            // fields.at(1) is "790", and 812 is added when 790 is already in the set.
            const QList<QByteArray> fields = line.mid(close + 2).split(' ');
            if (fields.size() > 1 && found.count(fields.at(1).toInt())) {
                found.insert(pid);
                grew = true;
            }
        }
    }
    // The root was only a seed for the search; callers get its descendants alone.
    found.erase(root);
    return found;
}

} // namespace

// Empty means the server can run here.
QString SshServer::unavailableReason()
{
    if (::geteuid() != 0)
        return QStringLiteral("the SFTP server tests need root (sshd checks passwords of system accounts)");
    if (!QFileInfo(QString::fromLatin1(kSshd)).isExecutable())
        return QStringLiteral("openssh-server is not installed (/usr/sbin/sshd)");
    return {};
}

SshServer::SshServer()
{
    // One account and one password for every server of the test program.
    static const QString password = [] {
        const QByteArray alphabet = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        QString p;
        for (int i = 0; i < 20; ++i)
            p += QLatin1Char(alphabet.at(QRandomGenerator::global()->bounded(static_cast<int>(alphabet.size()))));
        // The account is created only when missing, but its password is reset on every program
        // run, so an account left behind by an earlier run works again.
        if (!accountExists(user()))
            run(QStringLiteral("useradd"),
                {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"),
                 QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), user()});
        run(QStringLiteral("chpasswd"), {}, (user() + QLatin1Char(':') + p + QLatin1Char('\n')).toLatin1());
        QDir().mkpath(QStringLiteral("/run/sshd")); // sshd's privilege separation folder
        return p;
    }();
    m_password = password;
    // QTemporaryDir makes its folder owner-only; here every account may also read and enter it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                            QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
}

SshServer::~SshServer()
{
    stop();
}

void SshServer::removeAccount()
{
    if (::geteuid() == 0 && accountExists(user()))
        run(QStringLiteral("userdel"), {user()});
}

QString SshServer::keyPath(const QString &type) const
{
    return m_dir.path() + QStringLiteral("/host_") + type;
}

bool SshServer::start(const QString &tree, const QString &keyType, bool newKey)
{
    // Any running sshd is ended first, so a restart replaces it rather than running beside it.
    stop();
    m_keyType = keyType;
    const QString key = keyPath(keyType);
    // Deleting both key files makes the ssh-keygen call below create a new key of the type.
    // Without this, the key already on disk for that type is reused.
    if (newKey) {
        QFile::remove(key);
        QFile::remove(key + QStringLiteral(".pub"));
    }
    if (!QFileInfo::exists(key) &&
        !run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), keyType, QStringLiteral("-N"),
                                            QString(), QStringLiteral("-f"), key}))
        return false;
    if (!m_port)
        m_port = freePort();
    const QString config = m_dir.path() + QStringLiteral("/sshd_config");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // internal-sftp -d starts every session in `tree`, so relative paths such as "cust/12" resolve
    // below it. ForceCommand allows nothing but SFTP. %1 is the port; the second arg() fills %2 to
    // %5 in order.
    const QString text = QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile %3/sshd.pid\n"
                                        "UsePAM no\nPasswordAuthentication yes\nKbdInteractiveAuthentication no\n"
                                        "PubkeyAuthentication no\nAuthorizedKeysFile none\nPermitRootLogin no\n"
                                        "AllowUsers %4\nStrictModes no\nMaxStartups 100\nMaxSessions 100\n"
                                        "LogLevel INFO\nSubsystem sftp internal-sftp -d %5\n"
                                        "ForceCommand internal-sftp -d %5\nAllowTcpForwarding no\nX11Forwarding no\n")
                             .arg(m_port)
                             .arg(key, m_dir.path(), user(), tree);
    f.write(text.toUtf8());
    f.close();
    // The log goes to a file of its own: sshd says there when it listens, and a pipe nobody
    // reads while a test blocks in a transfer could fill and stop it.
    const QString log = m_dir.path() + QStringLiteral("/sshd.log");
    QFile::remove(log);
    // -D keeps sshd in the foreground as this QProcess, so stop() can kill it and find its
    // children by its pid.
    m_sshd = std::make_unique<QProcess>();
    m_sshd->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_sshd->start(QString::fromLatin1(kSshd),
                  {QStringLiteral("-D"), QStringLiteral("-E"), log, QStringLiteral("-f"), config});
    if (!m_sshd->waitForStarted(5000))
        return false;
    // On failure the log's content is printed as a warning for the person reading the test output.
    if (waitListening(log, 10000))
        return true;
    QFile said(log);
    if (said.open(QIODevice::ReadOnly))
        qWarning("sshd did not start listening:\n%s", said.readAll().constData());
    return false;
}

bool SshServer::waitListening(const QString &log, int timeoutMs)
{
    // The exact line sshd writes once the socket for this port is bound.
    const QByteArray listening = QStringLiteral("Server listening on 127.0.0.1 port %1.").arg(m_port).toLatin1();
    QEventLoop loop;
    bool expired = false;
    QTimer expiry; // its firing is the deadline (a coarse timer may come a little early)
    expiry.setSingleShot(true);
    // Quitting the loop alone does not end the wait; the flag tells the loop below that the
    // deadline has passed.
    QObject::connect(&expiry, &QTimer::timeout, &loop, [&] {
        expired = true;
        loop.quit();
    });
    QFileSystemWatcher watcher({m_dir.path()}); // the log's creation
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, &QEventLoop::quit);
    // sshd ending, for example on a bad configuration, wakes the loop too, and the state check
    // then returns false.
    QObject::connect(m_sshd.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    expiry.start(timeoutMs);
    for (;;) {
        // Watched before it is read: a line written after the read wakes the loop.
        if (!watcher.files().contains(log) && QFileInfo::exists(log))
            watcher.addPath(log);
        QFile text(log);
        if (text.open(QIODevice::ReadOnly) && text.readAll().contains(listening))
            return true;
        // Checked after the read, so a log that already holds the line wins even when the deadline
        // has come as well.
        if (m_sshd->state() != QProcess::Running || expired)
            return false;
        // Waits for the next wake-up: a folder or log change, sshd ending or the deadline.
        loop.exec();
    }
}

void SshServer::stop()
{
    if (!m_sshd)
        return;
    // Zero or less when sshd is not running, and then no descendants are searched.
    const int pid = static_cast<int>(m_sshd->processId());
    // The connection processes are gathered and killed while the listener still lives. Once the
    // listener dies they get another parent and could no longer be found through it.
    if (pid > 0)
        for (int child : descendants(pid)) {
            ::kill(child, SIGCONT);
            ::kill(child, SIGKILL);
        }
    m_sshd->kill();
    // Waits up to 5 s, so the port and the pid file are released before a following start().
    m_sshd->waitForFinished(5000);
    m_sshd.reset();
}

void SshServer::signalConnections(int signal)
{
    if (!m_sshd)
        return;
    // Only descendants of the listener are signalled, so sshd keeps accepting new connections.
    for (int child : descendants(static_cast<int>(m_sshd->processId())))
        ::kill(child, signal);
}

QString SshServer::fingerprint() const
{
    QProcess p;
    // -E sha256 prints the fingerprint in the "SHA256:..." form that SFTP clients report.
    p.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                                           QStringLiteral("-f"), keyPath(m_keyType) + QStringLiteral(".pub")});
    p.waitForFinished(10000);
    // "256 SHA256:xxxx comment (ED25519)"
    return QString::fromLatin1(p.readAllStandardOutput()).section(QLatin1Char(' '), 1, 1);
}

} // namespace runscope::test
