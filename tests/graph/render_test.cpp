// runscope-cli render: a smoke run of the program on a small run folder.
#include "graphtestutil.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace runscope;
using namespace runscope::test;

namespace {

// Builds a channel log with one line per second. Each line is a "10:MM:SS.000" stamp, a tab, then
// base + (s % 50), ending in CR LF. For base 100, s = 75 gives "10:01:15.000\t125". Values stay
// within base .. base + 49.
QByteArray seriesLog(int seconds, double base)
{
    QByteArray text;
    for (int s = 0; s < seconds; ++s) {
        const QByteArray stamp = "10:" + QByteArray::number(s / 60).rightJustified(2, '0') + ":" +
                                 QByteArray::number(s % 60).rightJustified(2, '0') + ".000";
        text += stamp + "\t" + QByteArray::number(base + (s % 50)) + "\r\n";
    }
    return text;
}

struct Result {
    int exitCode;
    QByteArray err;
};

// Runs runscope-cli from binDir() with "render" placed before the given arguments, waits up to 60
// s, and returns the exit code with all of stderr. EXPECT is used rather than ASSERT because
// gtest's ASSERT macros only work in functions that return void.
Result render(const QStringList &args)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/runscope-cli"), QStringList{QStringLiteral("render")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return Result{p.exitCode(), p.readAllStandardError()};
}

} // namespace

TEST(RenderCommand, DrawsTheShownChannelsOverGridAndTitle)
{
    QTemporaryDir dir;
    // The two channels hold 100..149 and 200..249 over 600 seconds, so their value ranges do not
    // overlap.
    writeFile(dir.path(), QStringLiteral("Run7/pressureALog.txt"), seriesLog(600, 100));
    writeFile(dir.path(), QStringLiteral("Run7/pressureBLog.txt"), seriesLog(600, 200));
    const QString out = dir.filePath(QStringLiteral("run.png"));
    const Result r = render({dir.filePath(QStringLiteral("Run7")), QStringLiteral("--out"), out,
                             QStringLiteral("--size"), QStringLiteral("640x480")});
    // The program's stderr is printed if the exit code is not 0.
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    QImage png(out);
    ASSERT_EQ(png.size(), QSize(640, 480));
    // Puts the pixels into one format before counting, whatever format the PNG was stored in.
    png = png.convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countColor(png, QColor(255, 0, 0)), 300);  // channel 0 in the profile's red
    EXPECT_GT(countColor(png, QColor(0, 0, 255)), 300);  // channel 1 in blue
    // Light grey pixels, the grid named in the test title.
    EXPECT_GT(countColor(png, QColor(0xC0, 0xC0, 0xC0)), 200);
    EXPECT_GT(countColor(png, QColor(0, 0, 0)), 50);     // title and axis labels

    // Only channel 1, fitted to the window: no red, blue spread over the whole width.
    const QString fit = dir.filePath(QStringLiteral("fit.png"));
    ASSERT_EQ(render({dir.filePath(QStringLiteral("Run7")), QStringLiteral("--out"), fit, QStringLiteral("--channels"),
                      QStringLiteral("1"), QStringLiteral("--fit"), QStringLiteral("--size"), QStringLiteral("300x200")})
                  .exitCode,
              0);
    QImage fitted = QImage(fit).convertToFormat(QImage::Format_RGB32);
    // Channel 0 is left out, so no red may appear anywhere.
    EXPECT_EQ(countColor(fitted, QColor(255, 0, 0)), 0);
    // Column 298 sits two pixels in from the right edge of the 300-pixel image; the fitted blue
    // curve has to reach it on at least one row.
    bool blueAtRight = false;
    for (int y = 0; y < fitted.height(); ++y)
        blueAtRight |= fitted.pixelColor(298, y) == QColor(0, 0, 255);
    EXPECT_TRUE(blueAtRight);
}

TEST(RenderCommand, UsageErrors)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.png"));
    // Each run breaks one rule and must exit with code 2: no --out, a folder that does not exist,
    // a size not in WxH form, 16 in the channel list, --fit together with --max-y, and a view
    // field that is not a number.
    EXPECT_EQ(render({dir.path()}).exitCode, 2);
    EXPECT_EQ(render({dir.filePath(QStringLiteral("missing")), QStringLiteral("--out"), out}).exitCode, 2);
    EXPECT_EQ(render({dir.path(), QStringLiteral("--out"), out, QStringLiteral("--size"), QStringLiteral("12")}).exitCode, 2);
    EXPECT_EQ(render({dir.path(), QStringLiteral("--out"), out, QStringLiteral("--channels"), QStringLiteral("0,16")}).exitCode, 2);
    EXPECT_EQ(render({dir.path(), QStringLiteral("--out"), out, QStringLiteral("--fit"), QStringLiteral("--max-y")}).exitCode, 2);
    EXPECT_EQ(render({dir.path(), QStringLiteral("--out"), out, QStringLiteral("--view"), QStringLiteral("0,1,x,1")}).exitCode, 2);
    // None of the failed runs may leave the output image behind.
    EXPECT_FALSE(QFile::exists(out));
}

TEST(RenderCommand, EmptyFolderGivesTheDecorationsOnly)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("empty.png"));
    // The folder holds no channel logs and no --size is given, so the image takes the 1200 x 700
    // size the program uses in that case.
    const Result r = render({dir.path(), QStringLiteral("--out"), out, QStringLiteral("--view"), QStringLiteral("0,-22,2,1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QImage png = QImage(out).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(png.size(), QSize(1200, 700));
    // With no data no red is drawn, yet the grey pixels are still there.
    EXPECT_EQ(countColor(png, QColor(255, 0, 0)), 0);
    EXPECT_GT(countColor(png, QColor(0xC0, 0xC0, 0xC0)), 200);
}
