/*
 * Builds the texts shown about a server's host key and finds the known-hosts line that records a
 * host. HostLabel gives the host in OpenSSH's form, and both the texts and the line search use it,
 * so a message names the host exactly as the file stores it. KnownHostsLine feeds
 * HostKeyRefusedText the line number to quote.
 */
#include "hostkeytexts.h"

#include <QDir>
#include <QFile>

namespace runscope {

QString HostLabel(const QString &host, int port)
{
    // ("srv", 22) gives "srv"; ("srv", 2222) gives "[srv]:2222".
    return port == 22 ? host : QStringLiteral("[%1]:%2").arg(host).arg(port);
}

QString HostKeyRefusedText(const QString &host, int port, const QString &fingerprint, bool otherType,
                           const QString &knownHostsFile, int line)
{
    // A line of 0 means KnownHostsLine found no entry, so the text names only the file, without a
    // line to delete.
    const QString where =
        line > 0 ? QStringLiteral("delete line %1 of %2").arg(line).arg(QDir::toNativeSeparators(knownHostsFile))
                 : QStringLiteral("delete the host's line in %1").arg(QDir::toNativeSeparators(knownHostsFile));
    return QStringLiteral("The host key of %1 %2. The server now presents the key %3. "
                          "The connection was refused; if the new key is right, %4.")
        .arg(HostLabel(host, port),
             otherType ? QStringLiteral("is of a different type than the one recorded") : QStringLiteral("has changed"),
             fingerprint, where);
}

int KnownHostsLine(const QString &knownHostsFile, const QString &host, int port)
{
    QFile file(knownHostsFile);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray label = HostLabel(host, port).toUtf8();
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        // The counter goes up before blank and comment lines are skipped, so the number matches
        // the file's physical 1-based line.
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // "[@marker] hosts keytype key": hosts is a comma-separated list
        QList<QByteArray> fields = line.split(' ');
        // Splitting on ' ' leaves empty pieces wherever spaces repeat. Dropping them makes the
        // first piece the hosts list.
        fields.removeAll(QByteArray());
        // After the marker is removed, the hosts field is first in both line forms.
        if (!fields.isEmpty() && fields.first().startsWith('@'))
            fields.removeFirst();
        // Each comma-separated host is compared byte for byte with the label. A hosts field stored
        // in any other form, such as hashed, never matches, and the function returns 0.
        if (!fields.isEmpty() && fields.first().split(',').contains(label))
            return number;
    }
    return 0;
}

QString HostKeyTrustedText(const QString &host, int port, const QString &fingerprint)
{
    return QStringLiteral("First connection to %1: its host key %2 is now trusted.")
        .arg(HostLabel(host, port), fingerprint);
}

} // namespace runscope
