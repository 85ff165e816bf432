// runscope-cli compare: the compare window's composition over one graph window per run,
// its colour assignment as JSON and the composed picture as PNG.
#include "clirun.h"
#include "logtext.h"
#include "pictures.h"
#include "testfiles.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope::test;

namespace {

} // namespace

TEST(CliCompare, EqualRunsGetRotatedColoursAndOnePicture)
{
    QTemporaryDir dir;
    writeFile(dir.path(), "A/Run1/pressureALog.txt", seriesLog(300, 100));
    writeFile(dir.path(), "B/Run2/pressureALog.txt", seriesLog(300, 200));
    const QString run1 = dir.path() + "/A/Run1";
    const QString run2 = dir.path() + "/B/Run2";
    const QString png = dir.path() + "/compare.png";
    // Run1 given twice: two windows of the same run, three members in all.
    const CliResult r = runCli({"compare", run1, run2, run1, "--size", "640x400", "--out", png});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("caption").toString(), QStringLiteral("Compare 1"));
    const QJsonArray members = o.value("members").toArray();
    ASSERT_EQ(members.size(), 3);
    auto color = [&](int m, int c) { return members[m].toArray()[c].toInteger(); };
    for (int m = 0; m < 3; ++m)
        ASSERT_EQ(members[m].toArray().size(), 16);
    // Member 1 starts one channel on, member 2 three channels on; 13 (activities) is skipped,
    // and so is a black colour (the built-in profile's Pump S desired flow, channel 5): the
    // next one along is taken.
    auto along = [&](int c) { return color(0, c) == 0 ? color(0, c + 1) : color(0, c); };
    ASSERT_EQ(color(0, 5), 0);
    for (int c = 0; c <= 11; ++c)
        EXPECT_EQ(color(1, c), along(c + 1)) << c;
    EXPECT_EQ(color(1, 12), color(0, 14));
    EXPECT_EQ(color(1, 14), color(0, 0));
    EXPECT_EQ(color(1, 15), color(0, 1));
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(color(2, c), along(c + 3)) << c;
    EXPECT_EQ(color(2, 10), color(0, 14));
    // No member takes black, and the folder given twice is two windows with colours of
    // their own: no channel has one colour in two members.
    for (int c = 0; c < 16; ++c) {
        if (c == 13 || c == 5)
            continue;
        for (int m = 1; m < 3; ++m)
            EXPECT_NE(color(m, c), 0) << m << " " << c;
        EXPECT_NE(color(0, c), color(1, c)) << c;
        EXPECT_NE(color(0, c), color(2, c)) << c;
        EXPECT_NE(color(1, c), color(2, c)) << c;
    }

    const QImage picture = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(picture.size(), QSize(640, 400));
    // Pump A pressure of each member in its own colour (0x00BBGGRR); member 2 shows the
    // same run as member 0 and lies exactly over it.
    for (int m = 1; m < 3; ++m) {
        const auto v = color(m, 0);
        const QColor c(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
        EXPECT_GT(countColor(picture, c), 100) << m;
    }
}

class CliCompareUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliCompareUsage, IsRefusedAndWritesNoPicture)
{
    expectUsageError(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCompareUsage,
    ::testing::Values(UsageCase{"OneFolder", {"compare", "{dir}", "--out", "{dir}/x.png"}},
                      UsageCase{"MissingFolder", {"compare", "{dir}", "{dir}/missing", "--out", "{dir}/x.png"}},
                      UsageCase{"SizeWithoutHeight", {"compare", "{dir}", "{dir}", "--size", "12"}},
                      UsageCase{"UnknownOption", {"compare", "{dir}", "{dir}", "--fit"}}),
    usageCaseName);
