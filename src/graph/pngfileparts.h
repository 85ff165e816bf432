#pragma once
// The PNG writer with its row split made explicit, for tests that need a given number of
// parts whatever the machine's cores.

#include <QImage>
#include <QString>

namespace runscope {

// How many parts WritePngFile splits a width x height picture into given `cores`: one per
// core (at most 8), each with at least 64 rows and 256 KiB of row bytes.
int PngPartCount(int width, int height, unsigned cores);

// WritePngFile with the rows split into `parts` contiguous runs (clamped to 1 .. height),
// compressed concurrently; the calling thread compresses the first.
bool WritePngFileInParts(const QImage &image, const QString &path, int parts);

} // namespace runscope
