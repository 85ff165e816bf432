#pragma once
// Writes a picture as a PNG file quickly: 8-bit RGB rows without per-row filtering,
// deflated at a light level. A graph is mostly white with thin lines, so filtering buys
// little size while libpng's filter choice for every row costs more than the compression
// itself. A large picture's rows are compressed in parts on the machine's cores, joined
// into one stream. Any PNG reader gives back exactly the picture's pixels.

#include <QImage>
#include <QString>

namespace runscope {

// Writes `image` (any format; alpha is dropped: the pixels are taken as opaque RGB) to
// `path`, replacing it. False when the file cannot be written.
bool WritePngFile(const QImage &image, const QString &path);

} // namespace runscope
