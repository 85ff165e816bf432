#pragma once
// Writes a file the user named in a save dialog, whole or not at all: the bytes go to a
// temporary file beside the target that replaces it only when everything was written, so
// a failure never leaves a half-written file under the name.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace runscope {

// "" on success, else the message for the user.
QString SaveBytes(const QString &path, const QByteArray &bytes);
// The picture as a PNG file with exactly its pixels.
QString SavePicturePng(const QString &path, const QImage &picture);
// `name` with ".<suffix>" added unless it already ends in it (any case).
QString WithSuffix(const QString &name, const QString &suffix);
// A window caption as a file name: characters no file name may hold become '_'.
QString FileNameOfCaption(const QString &caption);

} // namespace runscope
