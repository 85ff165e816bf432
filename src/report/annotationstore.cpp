/*
 * Gives each run a key that does not depend on where it lies on disk, and keeps that run's pinned
 * labels as one JSON file named by the key. identifyRun puts the source name, the run folder name
 * and runContentHash together; key() hashes those three, and pathOf turns the key into a file path
 * under the store folder. load reads the file, keeps the labels whose channel is in range, or
 * moves a file it cannot read aside. save writes the whole list through QSaveFile, or deletes the
 * file when the list is empty. The only state the store keeps is its folder.
 */
#include "annotationstore.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace runscope {

namespace {

// Bytes hashed from the start of each file and, for large files, from its end: 64 KiB each.
constexpr qint64 kEdge = 64 * 1024;
// Written into every saved file as "format"; load does not look at it.
constexpr int kFormat = 1;

} // namespace

QString RunIdentity::key() const
{
    // The newline separators keep the fields apart: source "ab" with run "c" hashes differently
    // from source "a" with run "bc". The hex result is always 64 characters, so file names have a
    // fixed length.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(source.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(run.toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(contentHash);
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray runContentHash(const QString &runFolder)
{
    // Only plain files, hidden ones included; subfolders are not entered. The sort and the
    // lower-cased names make the hash independent of directory order and of letter case, so a
    // re-extracted copy hashes the same.
    QFileInfoList files = QDir(runFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::NoSort);
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
    });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QFileInfo &info : files) {
        hash.addData(info.fileName().toLower().toUtf8());
        // The size goes in as decimal text, so two files with the same leading bytes but different
        // lengths still differ.
        hash.addData(QByteArray::number(info.size()));
        QFile file(info.filePath());
        // A file that cannot be opened still adds its name and size.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        hash.addData(file.read(kEdge));
        // For a 200 KiB file this takes bytes 0 to 64 KiB and 136 to 200 KiB. At 128 KiB or less
        // only the head is read, so the head and the tail never overlap.
        if (info.size() > 2 * kEdge && file.seek(info.size() - kEdge))
            hash.addData(file.read(kEdge));
    }
    return hash.result().toHex();
}

RunIdentity identifyRun(const QString &source, const QString &run, const QString &runFolder)
{
    return RunIdentity{source, run, runContentHash(runFolder)};
}

AnnotationStore::AnnotationStore(QString folder) : m_folder(std::move(folder))
{
    // An empty folder means the shared default location.
    if (m_folder.isEmpty())
        // Named in full, so the window and runscope-cli (which has no application name) share it.
        m_folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QLatin1String("/Corvane/Runscope2/annotations");
}

QString AnnotationStore::pathOf(const RunIdentity &run) const
{
    return m_folder + QLatin1Char('/') + run.key() + QLatin1String(".json");
}

AnnotationStore::Loaded AnnotationStore::load(const RunIdentity &run) const
{
    Loaded loaded;
    const QString path = pathOf(run);
    QFile file(path);
    // No file means a run that was never annotated: no labels and no problem text.
    if (!file.exists())
        return loaded;
    QJsonParseError error{};
    QJsonDocument doc;
    // If opening fails, doc stays null and error stays NoError, so the isObject check below still
    // sends the file aside.
    if (file.open(QIODevice::ReadOnly))
        doc = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    const QJsonObject o = doc.object();
    // Only the parse, the top-level object and the "labels" array are checked. The other saved
    // fields are not compared with the identity.
    const bool ok =
        error.error == QJsonParseError::NoError && doc.isObject() && o.value(QLatin1String("labels")).isArray();
    if (!ok) {
        // Kept for a person to look at, out of the way of the next save.
        const QString aside = path + QLatin1String(".damaged-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QFile::rename(path, aside);
        loaded.problem = QLatin1String("The saved annotations of this run could not be read and were set aside: ") +
                         QDir::toNativeSeparators(aside);
        return loaded;
    }
    for (const QJsonValue &v : o.value(QLatin1String("labels")).toArray()) {
        const QJsonObject l = v.toObject();
        PinnedLabel label;
        // A missing channel reads as -1 and is dropped by the range check below. The other fields
        // default to 0, empty or false.
        label.channel = l.value(QLatin1String("channel")).toInt(-1);
        label.seconds = l.value(QLatin1String("seconds")).toInt();
        label.value = l.value(QLatin1String("value")).toDouble();
        label.text = l.value(QLatin1String("text")).toString();
        label.above = l.value(QLatin1String("above")).toBool();
        if (label.channel >= 0 && label.channel < 16)
            loaded.labels.push_back(label);
    }
    return loaded;
}

bool AnnotationStore::save(const RunIdentity &run, const std::vector<PinnedLabel> &labels) const
{
    const QString path = pathOf(run);
    // True when the file is already absent or was removed.
    if (labels.empty())
        return !QFile::exists(path) || QFile::remove(path);
    // The folder is only created when there is something to write.
    if (!QDir().mkpath(m_folder))
        return false;
    QJsonArray array;
    for (const PinnedLabel &l : labels)
        array.append(QJsonObject{{QLatin1String("channel"), l.channel},
                                 {QLatin1String("seconds"), l.seconds},
                                 {QLatin1String("value"), l.value},
                                 {QLatin1String("text"), l.text},
                                 {QLatin1String("above"), l.above}});
    const QJsonObject o{{QLatin1String("format"), kFormat},
                        {QLatin1String("source"), run.source},
                        {QLatin1String("run"), run.run},
                        {QLatin1String("contentHash"), QString::fromLatin1(run.contentHash)},
                        {QLatin1String("labels"), array}};
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves the
    // previous annotations in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(o).toJson());
    return file.commit();
}

} // namespace runscope
