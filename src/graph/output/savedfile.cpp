/*
 * Writes user-named files through QSaveFile, which replaces the target only on commit after a full
 * write. cancelWriting drops the temporary file after a failed write. Each function returns an
 * empty string on success, or a message naming the path in native separators. Helpers turn window
 * captions into file names and add suffixes.
 */
#include "savedfile.h"

#include <QDir>
#include <QImageWriter>
#include <QSaveFile>

namespace runscope {

namespace {

QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Could not write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QString SaveBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // The reason is taken before cancelWriting, so the message describes the write that
        // failed.
        const QString reason = file.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return {};
}

QString SavePicturePng(const QString &path, const QImage &picture)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(path, file.errorString());
    QImageWriter writer(&file, "png");
    if (!writer.write(picture)) {
        const QString reason = writer.errorString();
        file.cancelWriting();
        return failure(path, reason);
    }
    if (!file.commit())
        return failure(path, file.errorString());
    return {};
}

QString WithSuffix(const QString &name, const QString &suffix)
{
    const QString dotted = QLatin1Char('.') + suffix;
    return name.endsWith(dotted, Qt::CaseInsensitive) ? name : name + dotted;
}

QString FileNameOfCaption(const QString &caption)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString name = caption.trimmed();
    for (QChar &c : name)
        if (forbidden.contains(c) || c.unicode() < 0x20)
            c = QLatin1Char('_');
    // A caption that is empty or all spaces gives "graph"; for example, "a/b: c" becomes "a_b_ c".
    return name.isEmpty() ? QStringLiteral("graph") : name;
}

} // namespace runscope
