// "Export Visible Data...": the CSV text of the shown channels over a time range, and the
// whole-or-nothing writing of saved files.
#include "graph/output/savedfile.h"
#include "graph/output/visibledataexport.h"
#include "missingvalue.h"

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
using runscope::test::kNaN;

namespace {

// One sample as a reader stores it: the whole second on the axis and the stamp's
// milliseconds; `rounded` readers (the pump logs) count 500 ms on as the next second.
struct Line {
    int second; // of the clock, from the time base's second
    // Milliseconds of the stamp, 0 to 999, stored in SampleData as a 16-bit value.
    int millis;
    double value;
};

// Fills one channel's samples. When `rounded` is set, a stamp at 500 ms or later is stored under
// the next second, so {0, 640} lands in second 1. The flag itself is kept per channel in
// roundedStamps, which tells the export how the stored seconds were made.
void addChannel(RunData &run, int channel, bool rounded, std::initializer_list<Line> lines)
{
    SampleList &list = run.newSampleList(channel);
    for (const Line &l : lines)
        list.push_back(SampleData{l.value, l.second + (rounded && l.millis >= 500 ? 1 : 0), std::uint16_t(l.millis)});
    run.roundedStamps[std::size_t(channel)] = rounded;
}

// One export scenario: the run's time base in seconds of the day, an optional start date, the pump
// channels with their lines, and the inclusive range of run seconds to export.
struct Case {
    const char *name;
    std::int32_t timeBase;
    std::optional<QDate> date;
    std::vector<std::pair<int, std::vector<Line>>> pumpChannels; // channel, lines (a pump log)
    std::int64_t first, last;
    const char *csv; // expected text after the heading
};

// Captions become the heading's columns in the order the channels are passed.
const ExportChannel kPumpA{chPumpAPressure, QStringLiteral("Pump A pressure")};
const ExportChannel kPumpB{chPumpBPressure, QStringLiteral("Pump B pressure")};
constexpr std::int32_t k0800 = 8 * 3600;
const QDate kMarch5(2024, 3, 5);

} // namespace

// Two pumps logging once a second at their own, jittered milliseconds share one row per
// second of the run; each cell is the pump's nearest sample within half a second.
TEST(VisibleDataExport, ChannelsShareOneRowPerSamplingInstant)
{
    // Every row's clock time keeps the 33 ms of the run's first stamp and steps by whole seconds,
    // even though pump A's own stamps drift to 41, 29 and 37 ms.
    const std::vector<Line> pumpA = {{0, 33, 100}, {1, 41, 101}, {2, 29, 102}, {3, 37, 103}};
    // First case: B at .412 is 379 ms after its row, so it shares that row. B has no sample for
    // second 3, so that row ends in an empty cell. In the second case, B's .640 lies 607 ms after
    // row 0, more than half a second, so row 0 stays empty for B. In the third case, NaN values
    // give empty cells, and second 2, sampled by neither pump, still gets a row with both cells
    // empty.
    const Case cases[] = {
        {"jittered milliseconds",
         k0800,
         kMarch5,
         {{chPumpAPressure, pumpA}, {chPumpBPressure, {{0, 412, 200}, {1, 430, 201}, {2, 455, 202}}}},
         0,
         3,
         "2024-03-05T08:00:00.033,00:00,100,200\r\n"
         "2024-03-05T08:00:01.033,00:01,101,201\r\n"
         "2024-03-05T08:00:02.033,00:02,102,202\r\n"
         "2024-03-05T08:00:03.033,00:03,103,\r\n"},
        // 08:00:00.640 was stored as second 1: it lies 393 ms before the second row.
        {"stamps from 500 ms on",
         k0800,
         kMarch5,
         {{chPumpAPressure, pumpA}, {chPumpBPressure, {{0, 640, 200}, {1, 655, 201}, {2, 610, 202}}}},
         0,
         3,
         "2024-03-05T08:00:00.033,00:00,100,\r\n"
         "2024-03-05T08:00:01.033,00:01,101,200\r\n"
         "2024-03-05T08:00:02.033,00:02,102,201\r\n"
         "2024-03-05T08:00:03.033,00:03,103,202\r\n"},
        {"missing values and a missing second",
         k0800,
         kMarch5,
         {{chPumpAPressure, {{0, 100, 1}, {1, 100, kNaN}, {3, 100, 3}, {4, 100, 4}}},
          {chPumpBPressure, {{0, 200, 5}, {1, 200, 6}, {3, 200, kNaN}, {4, 200, 8}}}},
         0,
         4,
         "2024-03-05T08:00:00.100,00:00,1,5\r\n"
         "2024-03-05T08:00:01.100,00:01,,6\r\n"
         "2024-03-05T08:00:02.100,00:02,,\r\n"
         "2024-03-05T08:00:03.100,00:03,3,\r\n"
         "2024-03-05T08:00:04.100,00:04,4,8\r\n"},
        {"past midnight",
         23 * 3600 + 59 * 60 + 58,
         QDate(2026, 12, 31),
         {{chPumpAPressure, {{0, 250, 1}, {1, 250, 2}, {2, 250, 3}, {3, 250, 4}}}},
         0,
         3,
         "2026-12-31T23:59:58.250,00:00,1\r\n"
         "2026-12-31T23:59:59.250,00:01,2\r\n"
         "2027-01-01T00:00:00.250,00:02,3\r\n"
         "2027-01-01T00:00:01.250,00:03,4\r\n"},
        {"a week long",
         k0800,
         kMarch5,
         {{chPumpAPressure, {{0, 0, 1}, {1, 0, 2}, {604799, 0, 3}, {604800, 0, 4}}}},
         604798,
         604800,
         "2024-03-12T07:59:59.000,167:59:59,3\r\n"
         "2024-03-12T08:00:00.000,168:00:00,4\r\n"},
        {"a week long without a date: the time of day",
         k0800,
         std::nullopt,
         {{chPumpAPressure, {{0, 0, 1}, {1, 0, 2}, {604799, 0, 3}, {604800, 0, 4}}}},
         604798,
         604800,
         "07:59:59.000,167:59:59,3\r\n"
         "08:00:00.000,168:00:00,4\r\n"},
        {"the view reaches past the run",
         k0800,
         kMarch5,
         {{chPumpAPressure, pumpA}},
         -50,
         5000,
         "2024-03-05T08:00:00.033,00:00,100\r\n"
         "2024-03-05T08:00:01.033,00:01,101\r\n"
         "2024-03-05T08:00:02.033,00:02,102\r\n"
         "2024-03-05T08:00:03.033,00:03,103\r\n"},
    };
    // In the midnight case the time base is 86398 s, so the third row rolls to the next date while
    // run time keeps counting. In the week case, 604799 s is 167:59:59 of run time and 7 days less
    // a second of clock time. Unsampled 604798 and the range past the run's last sample add no
    // rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RunData run;
        run.timeBase = c.timeBase;
        run.startDate = c.date;
        std::vector<ExportChannel> shown;
        for (const auto &[channel, lines] : c.pumpChannels) {
            SampleList &list = run.newSampleList(channel);
            for (const Line &l : lines)
                list.push_back(SampleData{l.value, l.second + (l.millis >= 500 ? 1 : 0), std::uint16_t(l.millis)});
            run.roundedStamps[std::size_t(channel)] = true;
            shown.push_back(channel == chPumpAPressure ? kPumpA : kPumpB);
        }
        // Each test calls ensureAllSlots after filling its samples and before BuildVisibleDataCsv.
        run.ensureAllSlots();
        const VisibleDataExport out = BuildVisibleDataCsv(run, shown, c.first, c.last);
        // The heading is two fixed columns and then one caption per shown channel; every line ends
        // in CRLF.
        QString heading = QStringLiteral("Date and time,Run time");
        for (const ExportChannel &e : shown)
            heading += QLatin1Char(',') + e.caption;
        EXPECT_EQ(out.csv.toStdString(), (heading + QStringLiteral("\r\n")).toStdString() + c.csv);
        // A successful export leaves `problem` empty.
        EXPECT_TRUE(out.problem.isEmpty());
    }
}

// The pressure and flow logs drop the milliseconds instead of rounding: 10:00:00.700 stays
// in second 0 and lies nearest to the row 300 ms after it.
TEST(VisibleDataExport, LogsThatDropTheMillisecondsAreNotShiftedBack)
{
    RunData run;
    run.timeBase = 10 * 3600;
    addChannel(run, chPumpAPressure, false, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}});
    // B's 0.700 and 1.700 stay in seconds 0 and 1 but fall to rows 1 and 2, so row 0's B cell is
    // empty. With no start date, the time column shows only the time of day.
    addChannel(run, chPumpBPressure, false, {{0, 700, 7}, {1, 700, 8}});
    run.ensureAllSlots();
    const VisibleDataExport out = BuildVisibleDataCsv(run, {kPumpA, kPumpB}, 0, 2);
    EXPECT_EQ(out.csv.toStdString(), "Date and time,Run time,Pump A pressure,Pump B pressure\r\n"
                                     "10:00:00.000,00:00,1,\r\n"
                                     "10:00:01.000,00:01,2,7\r\n"
                                     "10:00:02.000,00:02,3,8\r\n");
}

TEST(VisibleDataExport, HeadingsAreQuotedAndNeverRunAsFormulas)
{
    RunData run;
    run.timeBase = k0800;
    run.startDate = kMarch5;
    addChannel(run, chPumpAPressure, true, {{0, 0, 1.5}, {1, 0, -2}});
    addChannel(run, chPumpBPressure, true, {{0, 0, 1e-7}});
    run.ensureAllSlots();
    const VisibleDataExport out = BuildVisibleDataCsv(run,
                                                      {{chPumpAPressure, QStringLiteral("Pressure, \"A\" [bar]")},
                                                       {chPumpBPressure, QStringLiteral("=HYPERLINK(1)")}},
                                                      0, 1);
    // A caption holding a comma or quotes is wrapped in quotes with the inner quotes doubled. A
    // caption starting with '=' gets a leading apostrophe. Values print as -2 and 1e-07 rather
    // than with fixed decimals.
    EXPECT_EQ(out.csv.toStdString(), "Date and time,Run time,\"Pressure, \"\"A\"\" [bar]\",'=HYPERLINK(1)\r\n"
                                     "2024-03-05T08:00:00.000,00:00,1.5,1e-07\r\n"
                                     "2024-03-05T08:00:01.000,00:01,-2,\r\n");
    // `rows` counts data lines only, not the heading.
    EXPECT_EQ(out.rows, 2);
    // A leading '+', '-', '@' or tab also gets the apostrophe, either bare or just inside the
    // quotes when the field is quoted.
    for (const char *text : {"+1", "-1", "@A", "\tx"})
        EXPECT_TRUE(CsvTextField(QString::fromLatin1(text)).startsWith(QLatin1Char('\'')) ||
                    CsvTextField(QString::fromLatin1(text)).startsWith(QStringLiteral("\"'")))
            << text;
}

TEST(VisibleDataExport, NothingToExportGivesTheReason)
{
    RunData run;
    run.timeBase = k0800;
    addChannel(run, chPumpAPressure, true, {{0, 0, 1}, {10, 0, 2}});
    run.ensureAllSlots();
    // No channel at all, a range after the last sample (second 10), and a channel that has no
    // samples each give a reason instead of a file.
    EXPECT_EQ(BuildVisibleDataCsv(run, {}, 0, 30).problem, QString::fromLatin1(kNoChannelShown));
    EXPECT_EQ(BuildVisibleDataCsv(run, {kPumpA}, 31, 900).problem, QString::fromLatin1(kNothingVisible));
    EXPECT_EQ(BuildVisibleDataCsv(run, {{chTemperature1, QStringLiteral("Temperature 1")}}, 0, 30).problem,
              QString::fromLatin1(kNothingVisible));
    // When there is a reason, the CSV text stays empty.
    EXPECT_TRUE(BuildVisibleDataCsv(run, {kPumpA}, 31, 900).csv.isEmpty());
}

TEST(SavedFile, NamesGetTheirSuffixOnceAndCaptionsBecomeFileNames)
{
    EXPECT_EQ(WithSuffix(QStringLiteral("Run1"), QStringLiteral("png")), QStringLiteral("Run1.png"));
    // An existing suffix is recognised regardless of case, and only the last suffix counts, so
    // "a.png.txt" still gains ".png".
    EXPECT_EQ(WithSuffix(QStringLiteral("Run1.PNG"), QStringLiteral("png")), QStringLiteral("Run1.PNG"));
    EXPECT_EQ(WithSuffix(QStringLiteral("a.png.txt"), QStringLiteral("png")), QStringLiteral("a.png.txt.png"));
    // The slash, colon and bar become underscores while spaces stay; a blank caption falls back to
    // "graph".
    EXPECT_EQ(FileNameOfCaption(QStringLiteral("LogFiles/Run1: A|B")), QStringLiteral("LogFiles_Run1_ A_B"));
    EXPECT_EQ(FileNameOfCaption(QStringLiteral("  ")), QStringLiteral("graph"));
}

TEST(SavedFile, WritesWholeFilesAndReportsAnUnwritableTarget)
{
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("data.csv"));
    // An empty message means success; a failure returns the message instead.
    EXPECT_EQ(SaveBytes(csv, QByteArray("a,b\r\n")), QString());
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("a,b\r\n"));

    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(3, 2, qRgb(10, 200, 30));
    const QString png = dir.filePath(QStringLiteral("p.png"));
    EXPECT_EQ(SavePicturePng(png, picture), QString());
    // The PNG is read back and compared pixel for pixel after conversion to the same format, so
    // the single green pixel must survive the round trip.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), picture);

    // A folder that does not exist, and a name that is a folder: a message, no file.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.csv"));
    const QString problem = SaveBytes(missing, QByteArray("x"));
    EXPECT_TRUE(problem.startsWith(QStringLiteral("Could not write \""))) << problem.toStdString();
    // The missing folders are not created, and no file appears.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // A folder named like the target file makes the picture save fail.
    QDir(dir.path()).mkdir(QStringLiteral("taken.png"));
    EXPECT_FALSE(SavePicturePng(dir.filePath(QStringLiteral("taken.png")), picture).isEmpty());
    // Only the two successful saves are in the folder; the failed writes left no partial file
    // behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"data.csv", "p.png"})); // no leftovers
}
