// "Export Visible Data...": the CSV text of the shown channels over a time range, and the
// whole-or-nothing writing of saved files.
#include "savedfile.h"
#include "visibledataexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

using namespace runscope;

namespace {

// Pump A pressure at 0, 10, 20, 30 s (20 s missing); flow sensor A at 5, 10, 25 s.
// The run starts at 08:15:00.
RunData twoChannelRun()
{
    RunData run;
    run.timeBase = 8 * 3600 + 15 * 60;
    run.totalSeconds = 30;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SampleList &a = run.newSampleList(chPumpAPressure);
    using Points = std::initializer_list<std::pair<int, double>>;
    for (const auto &[t, v] : Points{{0, 100.5}, {10, 101.0}, {20, nan}, {30, 103.25}})
        a.push_back(SampleData{v, t, 0});
    SampleList &f = run.newSampleList(chFlowSensorA);
    for (const auto &[t, v] : Points{{5, 0.1}, {10, -2.0}, {25, 1e-7}})
        f.push_back(SampleData{v, t, 0});
    run.ensureAllSlots();
    return run;
}

struct Case {
    const char *name;
    std::vector<ExportChannel> shown;
    std::int64_t first, last;
    bool withDate;
    const char *csv;     // expected text, or nullptr
    const char *problem; // expected message, or nullptr
};

} // namespace

TEST(VisibleDataExport, TableOfCases)
{
    const RunData run = twoChannelRun();
    const ExportChannel pumpA{chPumpAPressure, QStringLiteral("Pump A Pressure")};
    const ExportChannel flowA{chFlowSensorA, QStringLiteral("Flow Sensor A")};
    const Case cases[] = {
        {"two channels at different times, a missing value", {pumpA, flowA}, 0, 30, true,
         "Time,Pump A Pressure,Flow Sensor A\r\n"
         "2026-03-14 08:15:00,100.5,\r\n"
         "2026-03-14 08:15:05,,0.1\r\n"
         "2026-03-14 08:15:10,101,-2\r\n"
         "2026-03-14 08:15:20,,\r\n"
         "2026-03-14 08:15:25,,1e-07\r\n"
         "2026-03-14 08:15:30,103.25,\r\n",
         nullptr},
        {"the view reaches past the run's end", {flowA}, 20, 500, true,
         "Time,Flow Sensor A\r\n2026-03-14 08:15:25,1e-07\r\n", nullptr},
        {"without the run's date the time of day", {pumpA}, 9, 11, false,
         "Time,Pump A Pressure\r\n08:15:10,101\r\n", nullptr},
        {"a caption with a comma and a quote", {{chPumpAPressure, QStringLiteral("Pressure, \"A\" [bar]")}}, 30, 30,
         true, "Time,\"Pressure, \"\"A\"\" [bar]\"\r\n2026-03-14 08:15:30,103.25\r\n", nullptr},
        {"nothing shown", {}, 0, 30, true, nullptr, kNoChannelShown},
        {"nothing in the visible range", {pumpA, flowA}, 31, 900, true, nullptr, kNothingVisible},
        {"a shown channel without samples", {{chTemperature1, QStringLiteral("Temperature 1")}}, 0, 30, true,
         nullptr, kNothingVisible},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const VisibleDataExport out = BuildVisibleDataCsv(
            run, c.shown, c.first, c.last, c.withDate ? std::optional(QDate(2026, 3, 14)) : std::nullopt);
        if (c.csv) {
            EXPECT_EQ(out.csv.toStdString(), std::string(c.csv));
            EXPECT_TRUE(out.problem.isEmpty());
        } else {
            EXPECT_TRUE(out.csv.isEmpty());
            EXPECT_EQ(out.problem, QString::fromLatin1(c.problem));
        }
    }
}

TEST(VisibleDataExport, MidnightMovesTheDateAndMillisecondsKeepRowsApart)
{
    RunData run;
    run.timeBase = 23 * 3600 + 59 * 60 + 59;
    SampleList &a = run.newSampleList(chPumpAPressure);
    a.push_back(SampleData{1.0, 0, 0});
    a.push_back(SampleData{2.0, 1, 0});
    a.push_back(SampleData{3.0, 1, 500});
    run.ensureAllSlots();
    const VisibleDataExport out =
        BuildVisibleDataCsv(run, {{chPumpAPressure, QStringLiteral("P")}}, 0, 10, QDate(2026, 12, 31));
    EXPECT_EQ(out.rows, 3);
    EXPECT_EQ(out.csv.toStdString(), "Time,P\r\n"
                                     "2026-12-31 23:59:59.000,1\r\n"
                                     "2027-01-01 00:00:00.000,2\r\n"
                                     "2027-01-01 00:00:00.500,3\r\n");
}

TEST(SavedFile, NamesGetTheirSuffixOnceAndCaptionsBecomeFileNames)
{
    EXPECT_EQ(WithSuffix(QStringLiteral("Run1"), QStringLiteral("png")), QStringLiteral("Run1.png"));
    EXPECT_EQ(WithSuffix(QStringLiteral("Run1.PNG"), QStringLiteral("png")), QStringLiteral("Run1.PNG"));
    EXPECT_EQ(WithSuffix(QStringLiteral("a.png.txt"), QStringLiteral("png")), QStringLiteral("a.png.txt.png"));
    EXPECT_EQ(FileNameOfCaption(QStringLiteral("LogFiles/Run1: A|B")), QStringLiteral("LogFiles_Run1_ A_B"));
    EXPECT_EQ(FileNameOfCaption(QStringLiteral("  ")), QStringLiteral("graph"));
}

TEST(SavedFile, WritesWholeFilesAndReportsAnUnwritableTarget)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    EXPECT_EQ(SaveBytes(csv, QByteArray("a,b\r\n")), QString());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a,b\r\n"));

    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(3, 2, qRgb(10, 200, 30));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    EXPECT_EQ(SavePicturePng(png, picture), QString());
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), picture);

    // A folder that does not exist, and a name that is a folder: a message, no file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.csv"));
    const QString problem = SaveBytes(missing, QByteArray("x"));
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Could not write \""))) << problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
    QDir(dir.path()).mkdir(QStringLiteral("taken.png"));
    EXPECT_FALSE(SavePicturePng(dir.filePath(QStringLiteral("taken.png")), picture).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"data.csv", "p.png"})); // no leftovers
}
