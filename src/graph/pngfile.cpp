#include "pngfile.h"

#include <QFile>

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace runscope {

namespace {

void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

// One chunk: length, type, data, CRC of type and data.
void putChunk(std::vector<unsigned char> &out, const char type[4], const unsigned char *data, std::size_t size)
{
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + size));
    put32(out, static_cast<std::uint32_t>(crc));
}

} // namespace

bool WritePngFile(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const auto width = static_cast<std::size_t>(rgb.width());
    const auto height = static_cast<std::size_t>(rgb.height());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    std::vector<unsigned char> out;
    auto flush = [&] {
        const qint64 size = static_cast<qint64>(out.size());
        const bool ok = f.write(reinterpret_cast<const char *>(out.data()), size) == size;
        out.clear();
        return ok;
    };

    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), signature, signature + sizeof signature);
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, per-row filter types, no interlace
    putChunk(out, "IHDR", header.data(), header.size());

    // Row by row through the compressor, the output in IDAT chunks of up to 256 KiB: the
    // whole picture is never held twice.
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    std::vector<unsigned char> row(1 + 3 * width); // filter type 0 (none), then R, G, B
    std::vector<unsigned char> packed(256 * 1024);
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    bool ok = true;
    auto emit = [&] {
        const std::size_t n = packed.size() - z.avail_out;
        if (n > 0) {
            putChunk(out, "IDAT", packed.data(), n);
            ok = ok && flush();
        }
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
    };
    for (std::size_t y = 0; y < height && ok; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(static_cast<int>(y)));
        unsigned char *p = row.data();
        *p++ = 0;
        for (std::size_t x = 0; x < width; ++x) {
            const QRgb c = line[x];
            *p++ = static_cast<unsigned char>(qRed(c));
            *p++ = static_cast<unsigned char>(qGreen(c));
            *p++ = static_cast<unsigned char>(qBlue(c));
        }
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        while (z.avail_in > 0 && ok) {
            if (deflate(&z, Z_NO_FLUSH) != Z_OK) {
                ok = false;
                break;
            }
            if (z.avail_out == 0)
                emit();
        }
    }
    int status = Z_OK;
    while (ok && (status = deflate(&z, Z_FINISH)) == Z_OK)
        emit();
    ok = ok && status == Z_STREAM_END;
    if (ok)
        emit();
    deflateEnd(&z);
    if (!ok)
        return false;
    putChunk(out, "IEND", nullptr, 0);
    return flush() && f.flush();
}

} // namespace runscope
