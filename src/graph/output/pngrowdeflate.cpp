#include "pngrowdeflate.h"

#include <zlib.h>

namespace runscope {

DeflatedRows DeflateRows(const QImage &rgb, int firstRow, int endRow, bool last, std::stop_token stop)
{
    DeflatedRows part;
    z_stream z{};
    // Raw deflate (negative window bits): the zlib header and checksum are written once
    // for the whole picture around all runs.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return part;
    const auto width = static_cast<std::size_t>(rgb.width());
    std::vector<unsigned char> row(1 + 3 * width); // filter type 0 (none), then R, G, B
    // The output grows in steps, written in place: a graph compresses to a small fraction
    // of its rows, so no room is set aside for the uncompressed size.
    constexpr std::size_t step = 64 * 1024;
    auto makeRoom = [&] {
        if (z.avail_out > 0)
            return;
        const std::size_t used = part.bytes.size();
        part.bytes.resize(used + step);
        z.next_out = part.bytes.data() + used;
        z.avail_out = static_cast<uInt>(step);
    };
    bool ok = true;
    for (int y = firstRow; y < endRow && ok; ++y) {
        if (stop.stop_requested()) {
            ok = false;
            break;
        }
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        unsigned char *p = row.data();
        *p++ = 0;
        for (std::size_t x = 0; x < width; ++x) {
            const QRgb c = line[x];
            *p++ = static_cast<unsigned char>(qRed(c));
            *p++ = static_cast<unsigned char>(qGreen(c));
            *p++ = static_cast<unsigned char>(qBlue(c));
        }
        part.adler = adler32(part.adler, row.data(), static_cast<uInt>(row.size()));
        part.rawSize += row.size();
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        while (z.avail_in > 0) {
            makeRoom();
            if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
                ok = false;
                break;
            }
        }
    }
    // A run before the last ends with a sync flush: an empty stored block that brings the
    // data to a byte boundary without ending the stream. Each run has its own compressor
    // that never saw earlier rows, so no match reaches across runs either way; a full
    // flush would only also reset a dictionary that is not used again.
    if (ok && !last) {
        do {
            makeRoom();
            ok = deflate(&z, Z_SYNC_FLUSH) == Z_OK;
        } while (ok && z.avail_out == 0);
    } else if (ok) {
        int status = Z_OK;
        do {
            makeRoom();
            status = deflate(&z, Z_FINISH);
        } while (status == Z_OK);
        ok = status == Z_STREAM_END;
    }
    part.bytes.resize(part.bytes.size() - z.avail_out);
    deflateEnd(&z); // after a sync flush it reports the unfinished stream: expected here
    part.ok = ok;
    return part;
}

} // namespace runscope
