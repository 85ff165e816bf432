#pragma once
// Compresses a run of a picture's rows, as PNG stores them (filter type 0, then R, G, B
// bytes), into raw deflate data that can be laid end to end with the neighbouring runs'
// data to make one deflate stream. Lets a large picture be compressed on several threads.

#include <QImage>

#include <cstddef>
#include <stop_token>
#include <vector>

namespace runscope {

struct DeflatedRows {
    std::vector<unsigned char> bytes; // raw deflate data, no zlib header or checksum
    unsigned long adler = 1;          // Adler-32 of the uncompressed row bytes
    std::size_t rawSize = 0;          // their count
    bool ok = false;
};

// Rows [firstRow, endRow) of `rgb` (Format_RGB32) at zlib level 1. The data ends on a byte
// boundary; the `last` run ends the stream (final block). Gives up, not ok, once `stop` is
// requested.
DeflatedRows DeflateRows(const QImage &rgb, int firstRow, int endRow, bool last, std::stop_token stop = {});

} // namespace runscope
