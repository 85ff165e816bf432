// Time stamps held once per log: the channels of a log share its stamps, logs that read the
// same seconds share those, and every channel still gives its own samples exactly; what the
// run holds is counted; mapped logs are let go of page by page and still read the same.
#include "loadfixture.h"
#include "logdata/textlines.h"

#include <QFile>

#include <cstdio>
#include <fstream>
#include <string>

using namespace runscope;
using namespace runscope::test;

namespace {

// A dated pump log with its header line and the given lines.
QByteArray pumpLogOf(std::initializer_list<QByteArray> lines)
{
    QByteArray text =
        "Date time\tDesired flow [nl/min]\tPressure [bar]\tFlow sensor [nl/min]\tForward flow [nl/min]\r\n";
    for (const QByteArray &line : lines)
        text += line;
    return text;
}

// The samples of a channel as (seconds, millis, value) rows; NaN compares equal to NaN.
struct Row {
    int seconds;
    int millis;
    double value;
    bool operator==(const Row &o) const
    {
        return seconds == o.seconds && millis == o.millis &&
               (value == o.value || (std::isnan(value) && std::isnan(o.value)));
    }
};
void PrintTo(const Row &r, std::ostream *os)
{
    *os << "{" << r.seconds << ", " << r.millis << ", " << r.value << "}";
}
std::vector<Row> rowsOf(const SampleList &list)
{
    std::vector<Row> rows;
    for (const SampleData &s : list)
        rows.push_back({s.seconds, s.millis, s.value});
    return rows;
}

} // namespace

class SharedStamps : public RunFolderTest {};

// Pump A: a second read twice (the later line skipped whole), a gap in one column, a line
// without its forward flow. Pump B reads the same seconds at other milliseconds; Pump S
// misses a second.
TEST_F(SharedStamps, EachChannelKeepsItsOwnSamplesOverTheStampsItShares)
{
    write("Pump A.txt", pumpLogOf({pumpLine("10:00:00.100", {"1", "10", "100", "1000"}),
                                   pumpLine("10:00:00.300", {"9", "9", "9", "9"}), // same second: skipped
                                   pumpLine("10:00:01.200", {"2", "x", "200", "2000"}),
                                   pumpLine("10:00:02.700", {"3", "30", "300", ""})}));
    write("Pump B.txt", pumpLogOf({pumpLine("10:00:00.050", {"4", "40", "400", "4000"}),
                                   pumpLine("10:00:01.060", {"5", "50", "500", "5000"}),
                                   pumpLine("10:00:02.600", {"6", "60", "600", "6000"})}));
    write("Pump S.txt",
          pumpLogOf({pumpLine("10:00:00.000", {"7", "70", "700"}), pumpLine("10:00:02.000", {"8", "80", "800"})}));
    load();
    ASSERT_TRUE(run.dataLoaded);

    // 10:00:02.700 counts as the next second in the pump logs.
    EXPECT_EQ(rowsOf(run.samples(chPumpADesiredFlow)), (std::vector<Row>{{0, 100, 1}, {1, 200, 2}, {3, 700, 3}}));
    EXPECT_EQ(rowsOf(run.samples(chPumpAPressure)), (std::vector<Row>{{0, 100, 10}, {1, 200, NaN}, {3, 700, 30}}));
    EXPECT_EQ(rowsOf(run.samples(chFlowSensorA)), (std::vector<Row>{{0, 100, 100}, {1, 200, 200}, {3, 700, 300}}));
    EXPECT_EQ(rowsOf(run.samples(chPumpAForwardFlow)), (std::vector<Row>{{0, 100, 1000}, {1, 200, 2000}, {3, 700, 0}}));
    EXPECT_EQ(rowsOf(run.samples(chPumpBPressure)), (std::vector<Row>{{0, 50, 40}, {1, 60, 50}, {3, 600, 60}}));
    EXPECT_EQ(rowsOf(run.samples(chPumpSPressure)), (std::vector<Row>{{0, 0, 70}, {2, 0, 80}}));

    // One stamp store per log for all its channels.
    for (int ch : {chPumpAPressure, chFlowSensorA, chPumpAForwardFlow}) {
        EXPECT_EQ(run.samples(ch).secondsStore(), run.samples(chPumpADesiredFlow).secondsStore()) << ch;
        EXPECT_EQ(run.samples(ch).millisStore(), run.samples(chPumpADesiredFlow).millisStore()) << ch;
    }
    // Pump B reads the same seconds as Pump A: held once; its milliseconds are its own.
    EXPECT_EQ(run.samples(chPumpBPressure).secondsStore(), run.samples(chPumpAPressure).secondsStore());
    EXPECT_NE(run.samples(chPumpBPressure).millisStore(), run.samples(chPumpAPressure).millisStore());
    // Pump S misses a second: its seconds stay its own.
    EXPECT_NE(run.samples(chPumpSPressure).secondsStore(), run.samples(chPumpAPressure).secondsStore());
}

TEST_F(SharedStamps, ChangingOneListLeavesTheListsItSharedStampsWith)
{
    write("Pump A.txt", pumpLogOf({pumpLine("10:00:00.000", {"1", "10", "100", "1000"}),
                                   pumpLine("10:00:01.000", {"2", "20", "200", "2000"})}));
    load();
    SampleList copy = run.samples(chPumpAPressure);
    copy.push_back(SampleData{30, 7, 123});
    SampleList appended = run.samples(chPumpADesiredFlow);
    appended.push_back(SampleData{3, 9, 456});

    EXPECT_EQ(rowsOf(copy), (std::vector<Row>{{0, 0, 10}, {1, 0, 20}, {7, 123, 30}}));
    EXPECT_EQ(rowsOf(appended), (std::vector<Row>{{0, 0, 1}, {1, 0, 2}, {9, 456, 3}}));
    EXPECT_EQ(rowsOf(run.samples(chPumpAPressure)), (std::vector<Row>{{0, 0, 10}, {1, 0, 20}}));
    EXPECT_EQ(rowsOf(run.samples(chFlowSensorA)), (std::vector<Row>{{0, 0, 100}, {1, 0, 200}}));
}

// A day's worth of one-a-second logs in miniature, laid out as the instrument writes them:
// four logs, twelve channels. What the run reports holding is what its parts hold, and it
// stays within ten bytes a sample.
TEST_F(SharedStamps, TheRunCountsWhatItHolds)
{
    constexpr int kLines = 3000;
    QByteArray a, b, s, autosampler = "Date time\tNeedle load [N]\r\n";
    for (int i = 0; i < kLines; ++i) {
        const QByteArray time = QByteArray("10:") + QByteArray::number(i / 60).rightJustified(2, '0') + ':' +
                                QByteArray::number(i % 60).rightJustified(2, '0') + '.' +
                                QByteArray::number(100 + i % 300);
        a += pumpLine(time, {"312.000", "14.41", "110.376", "312.289"});
        b += pumpLine(time, {"13.000", "15.37", "4.518", "12.922"});
        s += pumpLine(time, {"0.000", "-0.67", "-0.398"});
        autosampler += "2024-03-05 " + time + "\t1.494\r\n";
    }
    write("Pump A.txt", pumpLogOf({a}));
    write("Pump B.txt", pumpLogOf({b}));
    write("Pump S.txt", pumpLogOf({s}));
    write("Autosampler.txt", autosampler);
    load();
    ASSERT_EQ(run.sampleCount(), std::size_t(12 * kLines));

    // Values: eight bytes a sample; seconds: once for all four logs; milliseconds: once a log.
    const std::size_t least = 12 * kLines * sizeof(double) + kLines * 4 + 4 * kLines * 2;
    EXPECT_GE(run.sampleBytes(), least);
    EXPECT_LE(run.sampleBytes(), least + least / 32); // room reserved for lines that gave none
    EXPECT_GE(run.heldBytes(), run.sampleBytes());
    EXPECT_LE(double(run.heldBytes()) / double(run.sampleCount()), 10.0);
}

// The resident pages of a mapped log while and after it is read line by line, from
// /proc/self/smaps (kB); -1 where the system does not tell.
long residentKbOf(std::string_view text)
{
    std::ifstream smaps("/proc/self/smaps");
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) { // a mapping's first line
            inside = begin >= from && begin < to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

TEST_F(SharedStamps, ALongMappedLogIsReadWithFewPagesHeldAndReadsTheSameAgain)
{
    QByteArray text;
    for (int i = 0; text.size() < 32 * 1024 * 1024; ++i)
        text += "2024-03-05 10:00:00.000\t" + QByteArray::number(i) + "\t14.41\t110.376\t312.289\n";
    const QString name = write("long.txt", text);
    std::optional<LogFile> file = LogFile::open(name);
    ASSERT_TRUE(file);

    for (int pass = 0; pass < 2; ++pass) {
        LineReader lines(file->text());
        std::string_view line;
        int n = 0;
        bool same = true;
        while (lines.next(line)) {
            const std::string expected = std::to_string(n);
            same = same && line.substr(24, expected.size()) == expected;
            ++n;
        }
        EXPECT_TRUE(same) << "pass " << pass; // pages let go of come back from the file unchanged
        EXPECT_EQ(std::size_t(n), countLines(file->text()));
        const long kb = residentKbOf(file->text());
        if (kb < 0)
            GTEST_SKIP() << "no /proc/self/smaps";
        // A 32 MiB log; what stays is a few steps, or the one large page of the file cache
        // that holds them (2 MiB where the file system keeps files in large pages).
        EXPECT_LT(kb, 4096) << "pass " << pass;
    }

    // A log held in memory rather than mapped is never let go of: it is the only copy.
    const LogFile copy = LogFile::fromBytes(text);
    LineReader lines(copy.text());
    std::string_view line;
    std::size_t bytes = 0;
    while (lines.next(line))
        bytes += line.size() + 1;
    EXPECT_EQ(bytes, std::size_t(text.size()));
    EXPECT_EQ(QByteArray(copy.text().data(), qsizetype(copy.text().size())), text);
}
