// runscope-cli render: a run drawn with the graph window's own code and saved as PNG.
#include "clirun.h"
#include "logdata/channels.h"
#include "logtext.h"
#include "pictures.h"
#include "testfiles.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// The saved picture, in a format whose pixels compare exactly.
QImage render(const QStringList &args)
{
    const CliResult r = runCli(QStringList{"render"} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const qsizetype out = args.indexOf("--out");
    return QImage(args.value(out + 1)).convertToFormat(QImage::Format_RGB32);
}

// The built-in profile's colours of the two pressure channels, the grid, and the text.
const QColor kPumpARed(255, 0, 0);
const QColor kPumpBBlue(0, 0, 255);
const QColor kGrid(0xC0, 0xC0, 0xC0);
const QColor kText(0, 0, 0);

} // namespace

TEST(CliRender, DrawsTheShownChannelsOverGridAndTitle)
{
    QTemporaryDir dir;
    writeFile(dir.path(), "Run7/pressureALog.txt", seriesLog(600, 100));
    writeFile(dir.path(), "Run7/pressureBLog.txt", seriesLog(600, 200));
    const QImage png = render({dir.filePath("Run7"), "--out", dir.filePath("run.png"), "--size", "640x480"});
    ASSERT_EQ(png.size(), QSize(640, 480));
    EXPECT_GT(countColor(png, kPumpARed), 300);
    EXPECT_GT(countColor(png, kPumpBBlue), 300);
    EXPECT_GT(countColor(png, kGrid), 200);
    EXPECT_GT(countColor(png, kText), 50); // title and axis labels

    // Only pump B, fitted to the window: no red, blue spread over the whole width.
    const QImage fitted = render({dir.filePath("Run7"), "--out", dir.filePath("fit.png"), "--channels",
                                  QString::number(chPumpBPressure), "--fit", "--size", "300x200"});
    ASSERT_EQ(fitted.size(), QSize(300, 200));
    EXPECT_EQ(countColor(fitted, kPumpARed), 0);
    bool blueAtRight = false;
    for (int y = 0; y < fitted.height(); ++y)
        blueAtRight |= fitted.pixelColor(298, y) == kPumpBBlue;
    EXPECT_TRUE(blueAtRight);
}

TEST(CliRender, EmptyFolderGivesTheDecorationsOnly)
{
    QTemporaryDir dir;
    const QImage png = render({dir.path(), "--out", dir.filePath("empty.png"), "--view", "0,-22,2,1"});
    EXPECT_EQ(png.size(), QSize(1200, 700));
    EXPECT_EQ(countColor(png, kPumpARed), 0);
    EXPECT_GT(countColor(png, kGrid), 200);
}

namespace {
// Dark (text) pixels in a band across the middle of the picture; the text is smoothed, so
// few of them are pure black.
int blackInMiddleBand(const QImage &png)
{
    int n = 0;
    for (int y = png.height() / 2 - 12; y <= png.height() / 2 + 12; ++y)
        for (int x = png.width() / 4; x < png.width() * 3 / 4; ++x) {
            const QColor c = png.pixelColor(x, y);
            n += c.red() < 96 && c.green() < 96 && c.blue() < 96;
        }
    return n;
}
} // namespace

// A folder with nothing to draw shows its "no data" line centred on the grid, part of the
// picture itself; a run with curves has none.
TEST(CliRender, AFolderWithoutDataShowsTheNoDataLineOnTheGrid)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Empty"));
    writeFile(dir.path(), "NoLog/notes.txt", "not a log\r\n");
    writeFile(dir.path(), "EmptyLog/Pump A.txt", "");
    for (const char *folder : {"Empty", "NoLog", "EmptyLog"}) {
        const QImage png = render(
            {dir.filePath(folder), "--out", dir.filePath(QString::fromLatin1(folder) + ".png"), "--size", "640x480"});
        ASSERT_EQ(png.size(), QSize(640, 480)) << folder;
        EXPECT_GT(blackInMiddleBand(png), 40) << folder;
        EXPECT_GT(countColor(png, kGrid), 200) << folder; // the grid stays
    }
    writeFile(dir.path(), "Run7/pressureALog.txt", seriesLog(600, 100));
    const QImage drawn = render({dir.filePath("Run7"), "--out", dir.filePath("run.png"), "--size", "640x480"});
    EXPECT_EQ(blackInMiddleBand(drawn), 0);
}

class CliRenderUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliRenderUsage, IsRefusedAndWritesNoPicture)
{
    expectUsageError(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRenderUsage,
    ::testing::Values(UsageCase{"NoOut", {"render", "{dir}"}},
                      UsageCase{"NoRunFolder", {"render", "--out", "{dir}/x.png"}},
                      UsageCase{"MissingFolder", {"render", "{dir}/missing", "--out", "{dir}/x.png"}},
                      UsageCase{"SizeWithoutHeight", {"render", "{dir}", "--out", "{dir}/x.png", "--size", "12"}},
                      UsageCase{"ChannelOutOfRange", {"render", "{dir}", "--out", "{dir}/x.png", "--channels", "0,16"}},
                      UsageCase{"FitAndMaxY", {"render", "{dir}", "--out", "{dir}/x.png", "--fit", "--max-y"}},
                      UsageCase{"ViewNotANumber", {"render", "{dir}", "--out", "{dir}/x.png", "--view", "0,1,x,1"}},
                      UsageCase{"TwoFolders", {"render", "{dir}", "{dir}", "--out", "{dir}/x.png"}}),
    usageCaseName);
