#include "pngfile.h"

#include "pngfileparts.h"
#include "pngrowdeflate.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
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

int PngPartCount(int width, int height, unsigned cores)
{
    constexpr long long maxParts = 8, minRows = 64, minBytes = 256 * 1024;
    const long long rowBytes = 1 + 3 * static_cast<long long>(width);
    const long long byRows = height / minRows;
    const long long byBytes = rowBytes * height / minBytes;
    return static_cast<int>(std::max(1LL, std::min({static_cast<long long>(cores), maxParts, byRows, byBytes})));
}

bool WritePngFile(const QImage &image, const QString &path)
{
    return WritePngFileInParts(image, path,
                               PngPartCount(image.width(), image.height(), std::thread::hardware_concurrency()));
}

bool WritePngFileInParts(const QImage &image, const QString &path, int parts)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int height = rgb.height();
    parts = std::clamp(parts, 1, height);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    // Contiguous runs of rows, each compressed on its own into memory (a graph compresses
    // to a small fraction of its rows); the calling thread does the first run. Workers are
    // told to stop and are joined on every way out.
    auto firstRow = [&](int i) { return static_cast<int>(static_cast<long long>(height) * i / parts); };
    std::vector<DeflatedRows> deflated(static_cast<std::size_t>(parts));
    auto compress = [&](std::stop_token stop, int i) {
        deflated[static_cast<std::size_t>(i)] = DeflateRows(rgb, firstRow(i), firstRow(i + 1), i == parts - 1, stop);
    };
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(parts - 1));
    for (int i = 1; i < parts; ++i) {
        try {
            workers.emplace_back(compress, i);
        } catch (const std::system_error &) {
            break; // no thread to be had: the calling thread does the remaining runs
        }
    }
    const int threaded = static_cast<int>(workers.size());
    compress({}, 0);
    for (int i = threaded + 1; i < parts; ++i)
        compress({}, i);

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
    put32(header, static_cast<std::uint32_t>(rgb.width()));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, per-row filter types, no interlace
    putChunk(out, "IHDR", header.data(), header.size());

    // One zlib stream over all runs, cut into IDAT chunks of 256 KiB (the last one shorter).
    constexpr std::size_t chunkSize = 256 * 1024;
    std::vector<unsigned char> packed;
    packed.reserve(chunkSize);
    bool ok = true;
    auto append = [&](const unsigned char *data, std::size_t size) {
        while (size > 0 && ok) {
            const std::size_t n = std::min(size, chunkSize - packed.size());
            packed.insert(packed.end(), data, data + n);
            data += n;
            size -= n;
            if (packed.size() == chunkSize) {
                putChunk(out, "IDAT", packed.data(), packed.size());
                packed.clear();
                ok = flush();
            }
        }
    };
    // zlib header: deflate, 32 KiB window, the fastest level's flag; 0x7801 is a multiple
    // of 31 as the header check requires.
    static const unsigned char zlibHeader[] = {0x78, 0x01};
    append(zlibHeader, sizeof zlibHeader);
    uLong adler = 1;
    for (int i = 0; i < parts && ok; ++i) {
        if (i >= 1 && i <= threaded)
            workers[static_cast<std::size_t>(i - 1)].join();
        const DeflatedRows &part = deflated[static_cast<std::size_t>(i)];
        if (!part.ok)
            return false;
        append(part.bytes.data(), part.bytes.size());
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.rawSize));
        deflated[static_cast<std::size_t>(i)] = {};
    }
    std::vector<unsigned char> trailer;
    put32(trailer, static_cast<std::uint32_t>(adler));
    append(trailer.data(), trailer.size());
    if (!ok)
        return false;
    if (!packed.empty())
        putChunk(out, "IDAT", packed.data(), packed.size());
    putChunk(out, "IEND", nullptr, 0);
    return flush() && f.flush();
}

} // namespace runscope
