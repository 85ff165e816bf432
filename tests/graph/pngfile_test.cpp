// A picture written as PNG reads back with the very same pixels.
#include "pngfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <random>

using namespace runscope;

TEST(PngFile, ReadsBackWithTheSamePixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::mt19937 rng(3);
    for (const QSize size : {QSize(1, 1), QSize(37, 5), QSize(640, 400)}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (rng() % 4 == 0)
                    picture.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
        const QString path = dir.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(WritePngFile(picture, path));
        QImage back(path);
        ASSERT_FALSE(back.isNull()) << size.width();
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture) << size.width();
    }
    // A picture with alpha is written as its opaque RGB pixels.
    QImage layered(20, 10, QImage::Format_ARGB32_Premultiplied);
    layered.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(WritePngFile(layered, dir.filePath(QStringLiteral("layered.png"))));
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("layered.png"))).convertToFormat(QImage::Format_RGB32),
              layered.convertToFormat(QImage::Format_RGB32));
}

TEST(PngFile, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_FALSE(WritePngFile(picture, dir.filePath(QStringLiteral("no/such/folder/x.png"))));
    EXPECT_FALSE(WritePngFile(QImage(), dir.filePath(QStringLiteral("empty.png"))));
}
