#include "pngfile.h"

#include "pngfileparts.h"
#include "pngrowdeflate.h"

#include "base/backgroundwork.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <atomic>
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

PngSplit PngSplitFor(int width, int height, unsigned cores)
{
    constexpr long long maxParts = 32, maxThreads = 8, minRows = 64, minBytes = 256 * 1024;
    if (cores <= 1)
        return {};
    const long long rowBytes = 1 + 3 * static_cast<long long>(width);
    const long long parts = std::clamp(std::min(height / minRows, rowBytes * height / minBytes), 1LL, maxParts);
    const long long threads = std::min({static_cast<long long>(cores), maxThreads, parts});
    return {static_cast<int>(parts), static_cast<int>(threads)};
}

bool WritePngFile(const QImage &image, const QString &path)
{
    return WritePngFileInParts(image, path,
                               PngSplitFor(image.width(), image.height(), std::thread::hardware_concurrency()));
}

bool WritePngFileInParts(const QImage &image, const QString &path, PngSplit split)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    const int height = rgb.height();
    const int parts = std::clamp(split.parts, 1, height);
    const int threads = std::clamp(split.threads, 1, parts);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;

    // Contiguous runs of rows, each compressed on its own into memory (a graph compresses
    // to a small fraction of its rows). The threads, the calling one included, take the
    // next run in turn; the calling thread then writes the runs in order as they are done.
    // Workers are told to stop and are joined on every way out.
    auto firstRow = [&](int i) { return static_cast<int>(static_cast<long long>(height) * i / parts); };
    std::vector<DeflatedRows> deflated(static_cast<std::size_t>(parts));
    std::vector<std::atomic<bool>> done(static_cast<std::size_t>(parts));
    std::atomic<int> next{0};
    auto work = [&](std::stop_token stop) {
        for (int i = 0; !stop.stop_requested() && (i = next.fetch_add(1)) < parts;) {
            const auto at = static_cast<std::size_t>(i);
            deflated[at] = DeflateRows(rgb, firstRow(i), firstRow(i + 1), i == parts - 1, stop);
            done[at].store(true, std::memory_order_release);
            done[at].notify_one();
        }
    };
    std::vector<BackgroundWork> workers;
    workers.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error &) {
            break; // no thread to be had: the others take its share
        }
    }
    work({});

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
    for (std::size_t i = 0; i < deflated.size() && ok; ++i) {
        done[i].wait(false, std::memory_order_acquire);
        const DeflatedRows &part = deflated[i];
        if (!part.ok)
            return false;
        append(part.bytes.data(), part.bytes.size());
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.rawSize));
        deflated[i] = {};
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
