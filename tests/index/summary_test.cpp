// A run read from memory loads exactly as from its folder, and its index record holds
// what the run holds: an archive's runs are read without unpacking it, and a damaged or
// foreign file is refused with a clear text.

#include "fleet.h"

#include "index/indexerror.h"
#include "index/runsummary.h"
#include "index/sourcefiles.h"
#include "index/sparkline.h"
#include "logdata/loadhooks.h"
#include "logdata/rundata.h"
#include "logdata/runfiles.h"
#include "logdata/runloader.h"
#include "testfiles.h"
#include "ziptools.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;
using namespace runscope::index;

namespace {

// Every file of the folder, in memory under the same paths.
MemoryRunFiles filesOf(const QString &folder)
{
    MemoryRunFiles files;
    // QDir::Files without QDirIterator::Subdirectories lists only the plain files directly in the
    // folder, so the copy holds no subfolders and no folder entries.
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each file is kept under its full disk path, so the same folder path can be handed to the
        // loader whether it reads from disk or from this memory copy.
        files.add(path, test::readFile(path));
    }
    return files;
}

// The loaded run together with the hooks that recorded the load, so two loads can be compared on
// both what they built and what they reported.
struct Loaded {
    RunData run;
    RecordingLoadHooks hooks;
};

void load(Loaded &l, const QString &folder, const RunFiles &files)
{
    // The loader writes into l.run and reports through l.hooks, and reads every file through
    // `files`, which is the only thing that differs between the two loads compared below.
    RunLoader(l.run, l.hooks, files).LoadRun(folder);
}

// Compares seconds, millis and value of each sample in order. NaN never equals NaN, so two NaN
// values at the same place count as equal; a NaN against a number does not.
bool sameSamples(const SampleList &a, const SampleList &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool bothNan = std::isnan(a[i].value) && std::isnan(b[i].value);
        if (a[i].seconds != b[i].seconds || a[i].millis != b[i].millis || (!bothNan && a[i].value != b[i].value))
            return false;
    }
    return true;
}

// One parameter set: the test name, the file set to generate, the pump the samples come from and
// how many damaged values to write into it.
struct SeamCase {
    const char *name;
    rungen::FileSet set;
    rungen::SamplePump sample;
    std::int64_t damaged;
};

class LoadingFromMemory : public ::testing::TestWithParam<SeamCase> {};

TEST_P(LoadingFromMemory, GivesTheSameRunAsTheFolder)
{
    QTemporaryDir dir;
    // The run lasts 700 s, has 25 s missing and overlapping jobs, so gaps and job lanes are
    // compared too, not just a clean series.
    rungen::RunOptions o;
    o.durationSeconds = 700;
    o.fileSet = GetParam().set;
    o.samplePump = GetParam().sample;
    o.damagedValues = GetParam().damaged;
    o.missingSeconds = 25;
    o.overlappingJobs = true;
    const QString folder = test::generateRunIn(dir.path(), QStringLiteral("Run"), o);
    const MemoryRunFiles memory = filesOf(folder);

    Loaded disk, mem;
    load(disk, folder, diskRunFiles());
    load(mem, folder, memory);

    // Asserted on disk first: if the reference load failed, the memory load would match it while
    // proving nothing.
    ASSERT_TRUE(disk.run.dataLoaded);
    EXPECT_EQ(mem.run.dataLoaded, disk.run.dataLoaded);
    EXPECT_EQ(mem.run.totalSeconds, disk.run.totalSeconds);
    EXPECT_EQ(mem.run.missingPercent, disk.run.missingPercent);
    EXPECT_EQ(mem.run.timeBase, disk.run.timeBase);
    EXPECT_EQ(mem.hooks.script.status, disk.hooks.script.status);
    EXPECT_EQ(mem.hooks.script.warnings, disk.hooks.script.warnings);
    EXPECT_EQ(mem.hooks.sources, disk.hooks.sources);
    EXPECT_EQ(mem.hooks.captions, disk.hooks.captions);
    EXPECT_EQ(mem.hooks.hint, disk.hooks.hint);
    EXPECT_EQ(mem.hooks.traces, disk.hooks.traces);
    // Counts channels that hold samples on disk, so the test cannot pass with both loads empty;
    // channels for which isSampleChannel is false are skipped.
    int filled = 0;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (!isSampleChannel(ch))
            continue;
        EXPECT_TRUE(sameSamples(mem.run.samples(ch), disk.run.samples(ch))) << "channel " << ch;
        filled += !disk.run.samples(ch).empty();
    }
    EXPECT_GT(filled, 0);
    // Asserted before the loop, which indexes both activity lists with the disk list's size.
    ASSERT_EQ(mem.run.activities().size(), disk.run.activities().size());
    for (std::size_t i = 0; i < disk.run.activities().size(); ++i) {
        EXPECT_EQ(mem.run.activities()[i].name, disk.run.activities()[i].name);
        EXPECT_EQ(mem.run.activities()[i].lane, disk.run.activities()[i].lane);
        EXPECT_EQ(mem.run.activities()[i].end, disk.run.activities()[i].end);
    }
}

// The lambda turns each case's name into the test name, e.g.
// LoadingFromMemory/Sets.LoadingFromMemory/BothSets.
INSTANTIATE_TEST_SUITE_P(
    Sets, LoadingFromMemory,
    ::testing::Values(SeamCase{"LegacyPumpS", rungen::FileSet::Legacy, rungen::SamplePump::PumpS, 15},
                      SeamCase{"LegacyTemperature", rungen::FileSet::Legacy, rungen::SamplePump::Temperature, 0},
                      SeamCase{"LegacyPumpA2", rungen::FileSet::Legacy, rungen::SamplePump::PumpA2, 5},
                      SeamCase{"NewSet", rungen::FileSet::New, rungen::SamplePump::PumpS, 0},
                      SeamCase{"BothSets", rungen::FileSet::Both, rungen::SamplePump::PumpS, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Compares two records field by field; for the job list only its length is compared.
void expectSameRecord(const RunRecord &a, const RunRecord &b)
{
    EXPECT_EQ(a.fileSet, b.fileSet);
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_EQ(a.missingPercent, b.missingPercent);
    EXPECT_EQ(a.jobList.size(), b.jobList.size());
    EXPECT_EQ(a.flushAir, b.flushAir);
    EXPECT_EQ(a.errors, b.errors);
    EXPECT_EQ(a.errorTexts, b.errorTexts);
    EXPECT_EQ(a.method, b.method);
    EXPECT_EQ(a.configuration, b.configuration);
    // Covers the 16 channel slots. Caption, max and mean are compared only when the first record
    // has the channel present, since an absent channel's figures are not checked.
    for (std::size_t ch = 0; ch < 16; ++ch) {
        EXPECT_EQ(a.channels[ch].present, b.channels[ch].present) << ch;
        EXPECT_EQ(a.channels[ch].samples, b.channels[ch].samples) << ch;
        if (a.channels[ch].present) {
            EXPECT_EQ(a.channels[ch].caption, b.channels[ch].caption);
            EXPECT_DOUBLE_EQ(a.channels[ch].max, b.channels[ch].max) << ch;
            EXPECT_DOUBLE_EQ(a.channels[ch].mean, b.channels[ch].mean) << ch;
        }
    }
}

TEST(ArchiveRuns, AreReadFromMemoryAndSummarizedAsTheirFolders)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    // readArchive lists the archive's runs and gives them a file source, content.files, that reads
    // the members directly.
    const SourceContent content = readArchive(fleet.a1);
    ASSERT_EQ(content.runs.size(), 2u);
    EXPECT_EQ(content.runs[0].member, QStringLiteral("LogFiles/RunA"));
    EXPECT_EQ(content.runs[1].member, QStringLiteral("LogFiles/RunB"));
    // Nothing was unpacked beside the archive.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    // The same runs lie on disk under src1/LogFiles; summarizing them from disk gives the
    // reference that the archive's records must equal.
    const QString src = dir.path() + QStringLiteral("/src1/LogFiles");
    const RunRecord a = summarizeRun(content.runs[0].folder, content.runs[0].searchFolder, *content.files);
    const RunRecord b = summarizeRun(content.runs[1].folder, content.runs[1].searchFolder, *content.files);
    expectSameRecord(a, summarizeRun(src + QStringLiteral("/RunA"), src, diskRunFiles()));
    expectSameRecord(b, summarizeRun(src + QStringLiteral("/RunB"), src, diskRunFiles()));

    EXPECT_EQ(a.fileSet, QStringLiteral("legacy"));
    EXPECT_EQ(a.start, QStringLiteral("2026-12-13T08:00:00"));
    EXPECT_EQ(a.seconds, 899);
    EXPECT_EQ(a.missingPercent, 0);
    EXPECT_EQ(a.flushAir, 1);
    EXPECT_GT(a.errors, 0);
    EXPECT_TRUE(a.errorTexts.contains(QStringLiteral("Client 192.168.1.20 closed the connection unexpectedly")));
    EXPECT_FALSE(a.firstErrorTime.isEmpty());
    EXPECT_EQ(a.method, QStringLiteral("PeptideMap"));
    EXPECT_FALSE(a.configuration.isEmpty());
    EXPECT_FALSE(a.jobList.empty());
    EXPECT_EQ(b.start, QStringLiteral("2026-12-14T09:30:00"));
    EXPECT_GE(b.missingPercent, 3); // 40 of 1200 seconds
    EXPECT_TRUE(b.jobList.empty());
    EXPECT_EQ(b.errors, 0);

    // The figures are those of the loaded series: NaN values left out.
    Loaded disk;
    load(disk, src + QStringLiteral("/RunA"), diskRunFiles());
    // Starting at ±infinity lets the first non-NaN value become both the low and the high.
    double lo = INFINITY, hi = -INFINITY, sum = 0;
    int n = 0;
    for (const SampleData &s : disk.run.samples(chPumpAPressure)) {
        if (std::isnan(s.value))
            continue;
        lo = std::min(lo, s.value);
        hi = std::max(hi, s.value);
        sum += s.value;
        ++n;
    }
    const ChannelFigures &p = a.channels[chPumpAPressure];
    EXPECT_EQ(p.caption, QStringLiteral("Pump A pressure"));
    // The sample count includes NaN values, while min, max and mean below are taken over the
    // non-NaN values only.
    EXPECT_EQ(p.samples, static_cast<std::int64_t>(disk.run.samples(chPumpAPressure).size()));
    EXPECT_EQ(p.min, lo);
    EXPECT_EQ(p.max, hi);
    // Mean uses DOUBLE_EQ because summing in a different order may change the last bits; min and
    // max are picked values and must match exactly.
    EXPECT_DOUBLE_EQ(p.mean, sum / n);
    EXPECT_EQ(a.channels[chAutosampler].caption, QStringLiteral("Autosampler load [N]"));
    EXPECT_FALSE(a.channels[chTemperature1].present);
}

TEST(ArchiveRuns, NewFileSetTakesItsDateFromTheRunFolderNameWhenItHasOne)
{
    QTemporaryDir dir;
    rungen::RunOptions n;
    n.durationSeconds = 120;
    n.fileSet = rungen::FileSet::New;
    // 8*3600 + 15*60 + 3 = 29703 s, which is 08:15:03; both runs start at that second of the day.
    n.startSecondOfDay = 8 * 3600 + 15 * 60 + 3;
    test::generateRunIn(dir.path(), QStringLiteral("LogFiles/2024-03-05_08-15-03_Gradient-60min"), n);
    test::generateRunIn(dir.path(), QStringLiteral("LogFiles/Plain"), n);
    const QString zip = dir.path() + QStringLiteral("/n.zip");
    // Both run folders are zipped under LogFiles, and readArchive returns them as two runs, in the
    // order the checks below rely on.
    test::zipWithTool(dir.path(), zip, {QStringLiteral("LogFiles")});
    const SourceContent content = readArchive(zip);
    ASSERT_EQ(content.runs.size(), 2u);
    // The folder name carries a date, so the start gets a full date and time; the folder named
    // Plain below yields only the time, written as "T08:15:03".
    EXPECT_EQ(summarizeRun(content.runs[0].folder, content.runs[0].searchFolder, *content.files).start,
              QStringLiteral("2024-03-05T08:15:03"));
    EXPECT_EQ(summarizeRun(content.runs[1].folder, content.runs[1].searchFolder, *content.files).start,
              QStringLiteral("T08:15:03"));
}

TEST(ArchiveRuns, DamagedOrForeignFilesAreRefusedWithTheirReason)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    // A try/catch rather than EXPECT_THROW, so that the message text can be checked as well as the
    // exception type.
    try {
        readArchive(fleet.bad);
        FAIL() << "a damaged member was read";
    } catch (const IndexError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Damaged archive member: LogFiles/RunB/Pump B.txt"));
    }
    // A plain text file with a .zip name must also be refused with an IndexError.
    const QString notZip = test::writeFile(dir.path(), QStringLiteral("notes.zip"), "just text\n");
    EXPECT_THROW(readArchive(notZip), IndexError);
    const QString encrypted = dir.path() + QStringLiteral("/locked.zip");
    // The extra arguments ask the zip tool to encrypt the members with a password, so reading them
    // needs that password.
    test::zipWithTool(dir.path() + QStringLiteral("/src2"), encrypted, {QStringLiteral("Export")},
                      {QStringLiteral("-P"), QStringLiteral("secret")});
    try {
        readArchive(encrypted);
        FAIL() << "an encrypted member was read";
    } catch (const IndexError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Archive member needs a password: "))) << e.what();
    }
}

// One case: the samples, the number of parts, and the expected low and high of each part.
struct SparklineCase {
    const char *what;
    std::vector<SampleData> samples;
    int parts;
    std::vector<double> low, high; // NaN: a part without values
};

TEST(PressureSparkline, KeepsTheLowestAndHighestValueOfEachPartOfTheRun)
{
    const double nan = std::nan("");
    const SparklineCase cases[] = {
        {"none", {}, 4, {}, {}},
        {"only missing values", {{nan, 0, 0}, {nan, 1, 0}}, 4, {}, {}},
        // 0..7 s in four parts of two seconds; the last second falls into the last part.
        {"even",
         {{5, 0, 0}, {1, 1, 0}, {2, 2, 0}, {8, 3, 0}, {4, 4, 0}, {4, 5, 0}, {3, 6, 0}, {9, 7, 0}},
         4,
         {1, 2, 4, 3},
         {5, 8, 4, 9}},
        // No line from 2 to 5 s: the parts there hold no value; missing values count for nothing.
        {"a gap", {{1, 0, 0}, {2, 1, 0}, {nan, 2, 0}, {6, 6, 0}, {7, 7, 0}}, 4, {1, nan, nan, 6}, {2, nan, nan, 7}},
        {"one sample", {{3, 10, 0}}, 2, {3, nan}, {3, nan}},
    };
    // Two lists match when they have the same length, NaN sits at the same places, and the other
    // values differ by at most 1e-9.
    const auto same = [](const std::vector<double> &a, const std::vector<double> &b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::isnan(a[i]) != std::isnan(b[i]) || (!std::isnan(a[i]) && std::abs(a[i] - b[i]) > 1e-9))
                return false;
        return true;
    };
    for (const SparklineCase &c : cases) {
        // The series is split into c.parts parts by time; each part keeps its lowest and highest
        // non-NaN value.
        const Sparkline line = sparklineOf(SampleList(c.samples.begin(), c.samples.end()), c.parts);
        EXPECT_TRUE(same(line.low, c.low)) << c.what;
        EXPECT_TRUE(same(line.high, c.high)) << c.what;
        // Stored and read back: within one step of 254 over the series' range.
        const QString stored = encodeSparkline(line);
        // An empty line is stored as an empty string, and only an empty line is.
        EXPECT_EQ(stored.isEmpty(), line.empty()) << c.what;
        const Sparkline back = decodeSparkline(stored);
        ASSERT_EQ(back.low.size(), line.low.size()) << c.what;
        for (std::size_t i = 0; i < line.low.size(); ++i) {
            EXPECT_EQ(std::isnan(back.low[i]), std::isnan(line.low[i])) << c.what;
            if (!std::isnan(line.low[i])) {
                // The tolerance 9/254 is at least one step for every case here: the widest range
                // is 1..9, giving 8/254 per step.
                EXPECT_NEAR(back.low[i], line.low[i], 9.0 / 254) << c.what;
                EXPECT_NEAR(back.high[i], line.high[i], 9.0 / 254) << c.what;
            }
        }
    }
    // Each malformed text must decode to an empty line rather than to partial values.
    for (const char *bad : {"", "1 2", "x 2 00ff", "1 2 0", "1 2 zz"})
        EXPECT_TRUE(decodeSparkline(QString::fromLatin1(bad)).empty()) << bad;
}

TEST(PressureSparkline, IsReadWithTheRun)
{
    QTemporaryDir dir;
    const test::Fleet fleet = test::makeFleet(dir.path());
    const SourceContent content = readArchive(fleet.a1);
    const RunRecord a = summarizeRun(content.runs[0].folder, content.runs[0].searchFolder, *content.files);
    // A run read from the archive gets a pressure line with kSparklineParts parts.
    ASSERT_EQ(a.pressure.low.size(), static_cast<std::size_t>(kSparklineParts));
    for (std::size_t i = 0; i < a.pressure.low.size(); ++i) {
        // Each part's low and high stay within channel 0's overall min and max, and a part's low
        // never exceeds its high.
        EXPECT_GE(a.pressure.low[i], a.channels[0].min) << i;
        EXPECT_LE(a.pressure.high[i], a.channels[0].max) << i;
        EXPECT_LE(a.pressure.low[i], a.pressure.high[i]) << i;
    }
}

} // namespace
