#pragma once
// The PNG writer with its row split made explicit, for tests that need a given split
// whatever the machine's cores.

#include <QImage>
#include <QString>

namespace runscope {

struct PngSplit {
    int parts = 1;   // contiguous runs of rows, each compressed on its own
    int threads = 1; // threads taking the next run in turn, the calling one included
};

// How WritePngFile splits a width x height picture given `cores`: one part when there is
// one core, else as many parts as give each at least 64 rows and 256 KiB of row bytes (at
// most 32: the rows of a graph differ a lot in how long they take, and small parts keep
// the threads evenly busy), on one thread per core (at most 8).
PngSplit PngSplitFor(int width, int height, unsigned cores);

// WritePngFile with the given split (parts clamped to 1 .. height, threads to 1 .. parts).
bool WritePngFileInParts(const QImage &image, const QString &path, PngSplit split);

} // namespace runscope
