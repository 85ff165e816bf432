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
    const std::size_t rowBytes = 1 + 3 * width; // filter type 0 (none), then R, G, B

    // The rows as PNG wants them.
    std::vector<unsigned char> raw(rowBytes * height);
    for (std::size_t y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(static_cast<int>(y)));
        unsigned char *out = raw.data() + y * rowBytes;
        *out++ = 0;
        for (std::size_t x = 0; x < width; ++x) {
            const QRgb p = line[x];
            *out++ = static_cast<unsigned char>(qRed(p));
            *out++ = static_cast<unsigned char>(qGreen(p));
            *out++ = static_cast<unsigned char>(qBlue(p));
        }
    }

    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(raw.size())));
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        return false;
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int done = deflate(&z, Z_FINISH);
    const std::size_t packedSize = z.total_out;
    deflateEnd(&z);
    if (done != Z_STREAM_END)
        return false;

    std::vector<unsigned char> file;
    file.reserve(packedSize + 64);
    static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.insert(file.end(), signature, signature + sizeof signature);
    std::vector<unsigned char> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, per-row filter types, no interlace
    putChunk(file, "IHDR", header.data(), header.size());
    putChunk(file, "IDAT", packed.data(), packedSize);
    putChunk(file, "IEND", nullptr, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = static_cast<qint64>(file.size());
    return f.write(reinterpret_cast<const char *>(file.data()), size) == size && f.flush();
}

} // namespace runscope
