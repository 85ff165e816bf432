/*
 * Builds the recording environment over a temporary root and supplies folder and CR LF helpers for
 * byte-exact checks.
 */
#include "viewstestsupport.h"

#include <QDir>

namespace runscope::test {

RecordedEnvironment::RecordedEnvironment()
{
    env.tempFolder = root.path() + QLatin1String("/temp");
    QDir().mkpath(env.tempFolder);
    env.opener = &opener;
    env.ports = &ports;
    // The callbacks append to the recorder's lists, so tests read written paths and failures in
    // the order they occurred.
    env.fileWritten = [this](const QString &path) { written.append(path); };
    env.failureShown = [this](const QString &text) { failures.append(text); };
}

QString RecordedEnvironment::folder(const QString &relative) const
{
    const QString path = root.path() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

QByteArray crlf(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return bytes;
}

} // namespace runscope::test
