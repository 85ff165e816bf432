// A picture written as PNG reads back with the very same pixels, whether its rows were
// compressed as one run or in several runs on several threads, and the file holds one
// valid zlib stream of the rows as PNG stores them.
#include "graph/output/pngfile.h"
#include "graph/output/pngfileparts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace runscope;

namespace {

// Tests the PNG writer by building synthetic pictures, writing them with WritePngFile or
// WritePngFileInParts, and checking each file two ways. Qt reads the file back to the same RGB32
// pixels. readChunks walks the raw bytes, checks each CRC and joins the IDAT payloads, which
// inflateAll decompresses and compares with the byte rows filterZeroRows builds. The four looks
// run from identical rows, which compress well, to random noise, which barely compresses, so the
// compressed sizes vary widely. PngSplitFor is checked on its own against a table, and failing
// writes are checked last.
enum class Look { Sparse, Graph, SameRows, Noise };

// A fixed seed makes each picture repeatable, so a failing case can be rebuilt from its label; the
// picture starts white and each look draws over it.
QImage makePicture(QSize size, Look look, unsigned seed)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    std::mt19937 rng(seed);
    const int w = size.width(), h = size.height();
    switch (look) {
    // About one pixel in four gets a random colour; the rest stay white.
    case Look::Sparse:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % 4 == 0)
                    picture.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        break;
    case Look::Graph: // a dozen coloured polylines on white, joined by vertical strokes
        for (int line = 0; line < 12; ++line) {
            // Channels stay below 200, so no line can come out as the white ground.
            const QRgb colour = qRgb(int(rng() % 200), int(rng() % 200), int(rng() % 200));
            int prev = int(rng() % unsigned(h));
            for (int x = 0; x < w; ++x) {
                // Moves at most 4 rows per column and stays inside 0..h-1; for example, prev 2
                // with a draw of 0 gives -2, which is clamped to 0.
                const int next = std::clamp(prev + int(rng() % 9) - 4, 0, h - 1);
                // Filling every row between prev and next keeps the line joined when it moves more
                // than one row between columns.
                for (int y = std::min(prev, next); y <= std::max(prev, next); ++y)
                    picture.setPixel(x, y, colour);
                prev = next;
            }
        }
        break;
    case Look::SameRows:
        // Row 0 gets a pattern that repeats every 256 columns, and each later row is a byte copy
        // of it at four bytes a pixel.
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, 0, qRgb(x % 256, (x * 7) % 256, 255 - x % 256));
        for (int y = 1; y < h; ++y)
            std::memcpy(picture.scanLine(y), picture.constScanLine(0), std::size_t(w) * 4);
        break;
    case Look::Noise:
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        break;
    }
    return picture;
}

std::uint32_t get32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const unsigned char *>(b.constData() + at);
    // Reads a big-endian 32-bit value, the byte order PNG uses for chunk lengths and CRCs; for
    // example, bytes 00 00 00 0D give 13.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

struct PngChunks {
    std::vector<std::string> types;
    std::vector<std::uint32_t> idatSizes;
    QByteArray idat; // all IDAT data laid end to end
};

// The file's chunks, each CRC checked.
PngChunks readChunks(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    PngChunks c;
    EXPECT_EQ(b.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes beyond
    // its size; the loop stops once fewer than 12 bytes remain.
    for (qsizetype at = 8; at + 12 <= b.size();) {
        const std::uint32_t size = get32(b, at);
        EXPECT_LE(at + 12 + qsizetype(size), b.size());
        const auto *typeAndData = reinterpret_cast<const Bytef *>(b.constData() + at + 4);
        // The CRC covers the type and the data but not the length, so it starts at at + 4 and
        // spans 4 + size bytes.
        EXPECT_EQ(crc32(0L, typeAndData, 4 + size), get32(b, at + 8 + size));
        const std::string type(b.constData() + at + 4, 4);
        c.types.push_back(type);
        if (type == "IDAT") {
            c.idatSizes.push_back(size);
            c.idat.append(b.constData() + at + 8, size);
        }
        at += 12 + size;
    }
    return c;
}

// The rows as PNG stores them without filtering: filter type 0, then R, G, B.
std::vector<unsigned char> filterZeroRows(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<unsigned char> raw;
    for (int y = 0; y < rgb.height(); ++y) {
        // Each row starts with filter byte 0, so a row w pixels wide takes 1 + 3w bytes; for
        // example, 37 wide gives 112.
        raw.push_back(0);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = rgb.pixel(x, y);
            raw.insert(raw.end(), {uchar(qRed(c)), uchar(qGreen(c)), uchar(qBlue(c))});
        }
    }
    return raw;
}

// Inflates a zlib stream whole: Z_STREAM_END only comes with a matching header check
// and Adler-32 trailer.
bool inflateAll(const QByteArray &stream, std::vector<unsigned char> &out, std::size_t expected)
{
    // The 16 spare bytes let a stream that inflates to more than expected show up as a size
    // mismatch; the erase then trims out to what was really written.
    out.assign(expected + 16, 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream.constData()));
    z.avail_in = uInt(stream.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    // Requiring avail_in to be 0 also rejects bytes left over after the stream's end.
    const bool whole = status == Z_STREAM_END && z.avail_in == 0;
    out.erase(out.end() - z.avail_out, out.end());
    inflateEnd(&z);
    return whole;
}

} // namespace

TEST(PngFile, SplitFollowsCoresAndSize)
{
    struct Case {
        int w, h;
        unsigned cores;
        int parts, threads;
    };
    for (const Case c :
         {Case{1, 1, 2, 1, 1}, Case{37, 5, 8, 1, 1}, Case{640, 400, 2, 2, 2}, Case{640, 400, 8, 2, 2},
          Case{1920, 1080, 0, 1, 1}, Case{1920, 1080, 1, 1, 1}, Case{1920, 1080, 2, 16, 2}, Case{1920, 1080, 64, 16, 8},
          Case{4000, 100, 8, 1, 1}, Case{100, 300, 8, 1, 1}, Case{200, 1000, 8, 2, 2}, Case{8000, 8000, 4, 32, 4}}) {
        // In the table, zero or one core gives one part; 1920x1080 on 64 cores gives 16 parts on 8
        // threads, while 4000x100 stays in one part even with 8 cores.
        const PngSplit split = PngSplitFor(c.w, c.h, c.cores);
        EXPECT_EQ(split.parts, c.parts) << c.w << "x" << c.h << " on " << c.cores;
        EXPECT_EQ(split.threads, c.threads) << c.w << "x" << c.h << " on " << c.cores;
    }
}

TEST(PngFile, ReadsBackWithTheSamePixelsInOneOrManyParts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QSize size;
        Look look;
        PngSplit split; // parts 0: as WritePngFile chooses
    };
    // Cases with split {0, 0} go to WritePngFile. The others force a split, including more parts
    // than rows, fewer threads than parts, and a single thread.
    const Case cases[] = {
        {{1, 1}, Look::Sparse, {0, 0}},        {{1, 1}, Look::Sparse, {3, 3}}, // more parts than rows
        {{37, 5}, Look::Sparse, {0, 0}},       {{37, 5}, Look::Sparse, {2, 2}},
        {{37, 5}, Look::Sparse, {5, 3}},       {{37, 5}, Look::Sparse, {8, 1}},
        {{640, 400}, Look::Sparse, {0, 0}},    {{640, 400}, Look::Sparse, {3, 3}},
        {{1920, 1080}, Look::Graph, {0, 0}},   {{1920, 1080}, Look::Graph, {2, 2}},
        {{1920, 1080}, Look::Graph, {7, 2}}, // 1080 rows in 7 parts: uneven
        {{1920, 1080}, Look::Graph, {16, 4}},  {{1000, 999}, Look::SameRows, {1, 1}},
        {{1000, 999}, Look::SameRows, {8, 3}}, {{700, 500}, Look::Noise, {1, 1}},
        {{700, 500}, Look::Noise, {3, 2}},     {{1920, 1080}, Look::Noise, {0, 0}},
    };
    for (const Case &c : cases) {
        const QString label = QStringLiteral("%1x%2 look %3 parts %4 threads %5")
                                  .arg(c.size.width())
                                  .arg(c.size.height())
                                  .arg(int(c.look))
                                  .arg(c.split.parts)
                                  .arg(c.split.threads);
        const QImage picture = makePicture(c.size, c.look, 3);
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(c.split.parts == 0 ? WritePngFile(picture, path) : WritePngFileInParts(picture, path, c.split))
            << label.toStdString();
        const QImage back(path);
        ASSERT_FALSE(back.isNull()) << label.toStdString();
        // Qt may load the file in another format, so it is converted before the exact comparison.
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << label.toStdString();

        // One zlib stream in IDAT chunks of 256 KiB, the last one shorter, that inflates
        // to exactly the unfiltered rows.
        const PngChunks chunks = readChunks(path);
        ASSERT_GE(chunks.types.size(), 3u);
        EXPECT_EQ(chunks.types.front(), "IHDR");
        EXPECT_EQ(chunks.types.back(), "IEND");
        // Every IDAT chunk but the last must be exactly 256 KiB. The i + 1 bound skips the last
        // chunk and also covers a file with only one chunk.
        for (std::size_t i = 0; i + 1 < chunks.idatSizes.size(); ++i)
            EXPECT_EQ(chunks.idatSizes[i], 256u * 1024) << label.toStdString();
        EXPECT_LE(chunks.idatSizes.back(), 256u * 1024) << label.toStdString();
        EXPECT_EQ(quint8(chunks.idat[0]), 0x78);
        EXPECT_EQ(quint8(chunks.idat[1]), 0x01);
        const std::vector<unsigned char> expected = filterZeroRows(picture);
        std::vector<unsigned char> inflated;
        EXPECT_TRUE(inflateAll(chunks.idat, inflated, expected.size())) << label.toStdString();
        // Comparing the inflated bytes with the expected rows checks the row layout as well as the
        // pixels.
        EXPECT_TRUE(inflated == expected) << label.toStdString();
        if (c.look == Look::Noise) { // barely compresses: chunks are cut inside parts
            EXPECT_GT(chunks.idatSizes.size(), 3u) << label.toStdString();
        }
    }
}

TEST(PngFile, APictureWithAlphaIsWrittenAsItsOpaquePixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QSize size : {QSize(20, 10), QSize(600, 300)}) {
        // Some pixels on every third row and every other column get alpha between 100 and 255; the
        // rest stay opaque. The file must match Qt's own conversion of this picture to RGB32.
        QImage layered(size, QImage::Format_ARGB32_Premultiplied);
        layered.fill(qRgba(10, 20, 30, 255));
        for (int y = 0; y < size.height(); y += 3)
            for (int x = 0; x < size.width(); x += 2)
                layered.setPixel(x, y, qRgba(x % 100, y % 100, 50, 100 + (x + y) % 156));
        for (const int parts : {1, 3}) {
            const QString path = dir.filePath(QStringLiteral("layered.png"));
            // The split {parts, parts} runs one thread for each part.
            ASSERT_TRUE(WritePngFileInParts(layered, path, {parts, parts}));
            EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), layered.convertToFormat(QImage::Format_RGB32))
                << size.width() << " in " << parts;
        }
    }
}

TEST(PngFile, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_FALSE(WritePngFile(picture, dir.filePath(QStringLiteral("no/such/folder/x.png"))));
    // A null picture is reported as a failure and no file is written.
    EXPECT_FALSE(WritePngFile(QImage(), dir.filePath(QStringLiteral("empty.png"))));
    // A full disk: the writes fail while other parts may still be compressing; those
    // threads are stopped and joined before the call returns.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // Noise barely compresses, so the output is big enough that writes fail while other parts
        // are still being compressed.
        const QImage noise = makePicture({1920, 1080}, Look::Noise, 5);
        for (const int parts : {1, 2, 8})
            EXPECT_FALSE(WritePngFileInParts(noise, QStringLiteral("/dev/full"), {parts, 2})) << parts;
    }
}
