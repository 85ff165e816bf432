// The run generator's promises to its users (tests, benchmarks, demo data): same seed,
// same bytes; the line shapes the readers expect; midnight roll-over; exactly the missing
// seconds and damaged values asked for.

#include "rungenerator.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

using namespace runscope::rungen;
using runscope::test::readFile;

namespace {

// CR LF is turned into LF before splitting, so both line-end styles give the same list. The single
// empty piece after the final line end is dropped, while a file with no trailing line end keeps
// its last line.
QList<QByteArray> lines(const QString &path)
{
    QByteArray bytes = readFile(path);
    bytes.replace("\r\n", "\n");
    QList<QByteArray> result = bytes.split('\n');
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QStringList fileNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files);
    // Sorts case-sensitively, so upper-case names come first, as in the literal lists the results
    // are compared with (e.g. "Pump S.txt" before "commandLog.txt").
    names.sort();
    return names;
}

// Seconds of day of a "YYYY-MM-DD HH:MM:SS.mmm" stamp at the start of a line.
int secondOfDay(const QByteArray &line, int offset = 11)
{
    // The fields are fixed-width. With offset 11 (after the date and its space), "...
    // 23:59:59.250" gives 23*3600 + 59*60 + 59 = 86399. Offset 0 reads lines that begin with the
    // clock.
    return line.mid(offset, 2).toInt() * 3600 + line.mid(offset + 3, 2).toInt() * 60 + line.mid(offset + 6, 2).toInt();
}

RunOptions smallSpec()
{
    // Ten minutes with a fixed seed. Every other option keeps its default, which the tests below
    // rely on when they expect 600 lines per log.
    RunOptions opts;
    opts.durationSeconds = 600;
    opts.seed = 42;
    return opts;
}

} // namespace

TEST(RunGenerator, SameSeedGivesSameBytesOtherSeedOtherBytes)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.fileSet = FileSet::Both;
    opts.overlappingJobs = true;
    opts.errorLogs = true;
    opts.xmlFiles = true;
    opts.missingSeconds = 25;
    opts.damagedValues = 9;
    // Runs a and b are built from identical options. Run c differs only in its seed.
    generateRun(opts, dir.filePath(QStringLiteral("a/Run")));
    generateRun(opts, dir.filePath(QStringLiteral("b/Run")));
    opts.seed = 43;
    generateRun(opts, dir.filePath(QStringLiteral("c/Run")));

    // Compares the run folders and also their parents (empty sub), since the XML files are written
    // beside the run folder and fileNames lists files only.
    for (const QString &sub : {QStringLiteral("/Run"), QString()}) {
        const QString a = dir.filePath(QStringLiteral("a")) + sub;
        const QString b = dir.filePath(QStringLiteral("b")) + sub;
        ASSERT_EQ(fileNames(a), fileNames(b));
        for (const QString &name : fileNames(a))
            EXPECT_EQ(readFile(a + QLatin1Char('/') + name), readFile(b + QLatin1Char('/') + name))
                << name.toStdString();
    }
    // Checks one file only: equal bytes for seeds 42 and 43 would mean the seed has no effect.
    EXPECT_NE(readFile(dir.filePath(QStringLiteral("a/Run/Pump A.txt"))),
              readFile(dir.filePath(QStringLiteral("c/Run/Pump A.txt"))));
}

// files is the exact, case-sensitively sorted list of names that the case must produce.
struct ShapeCase {
    const char *label;
    FileSet set;
    SamplePump sample;
    AutosamplerQuantity quantity;
    QStringList files;
};

TEST(RunGenerator, WritesTheFilesOfEachSetInTheirLineShapes)
{
    const QString date = QStringLiteral(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");
    const QString time = QStringLiteral(R"(\d\d:\d\d:\d\d\.\d{3})");
    // The number pattern demands a decimal point, so an integer or a comma field such as "1,5"
    // does not match.
    const QString num = QStringLiteral(R"(-?\d+\.\d+)");
    const QString t = QStringLiteral("\t");
    // File name -> shape of its data lines (and of its heading when it has one).
    const std::map<QString, std::pair<QString, QString>> shapes = {
        {QStringLiteral("Pump A.txt"), {date + t + num + t + num + t + num + t + num, QStringLiteral("time")}},
        {QStringLiteral("Pump B.txt"), {date + t + num + t + num + t + num + t + num, QStringLiteral("time")}},
        {QStringLiteral("Pump S.txt"), {date + t + num + t + num + t + num, QStringLiteral("time")}},
        {QStringLiteral("Pump A2.txt"), {date + t + num + t + num, QStringLiteral("time")}},
        {QStringLiteral("corvane-halden-lens_20261213.txt"),
         {time + t + num + t + num + t + num, QStringLiteral("time")}},
        {QStringLiteral("Autosampler.txt"), {date + t + num, QString()}},
        {QStringLiteral("commandLog.txt"), {date + t + QStringLiteral(".+"), QString()}},
        {QStringLiteral("pressureALog.txt"), {time + t + num, QString()}},
    };
    const QStringList newSet = {QStringLiteral("flowADesiredLog.txt"), QStringLiteral("flowAForwardLog.txt"),
                                QStringLiteral("flowARealLog.txt"),    QStringLiteral("flowBDesiredLog.txt"),
                                QStringLiteral("flowBForwardLog.txt"), QStringLiteral("flowBRealLog.txt"),
                                QStringLiteral("flowSampleLog.txt"),   QStringLiteral("pressureALog.txt"),
                                QStringLiteral("pressureBLog.txt"),    QStringLiteral("pressureSampleLog.txt")};
    const QStringList legacyS = {QStringLiteral("Autosampler.txt"), QStringLiteral("Pump A.txt"),
                                 QStringLiteral("Pump B.txt"), QStringLiteral("Pump S.txt"),
                                 QStringLiteral("commandLog.txt")};
    // Joining two sorted lists does not give a sorted list, so the result is sorted again to match
    // fileNames.
    QStringList both = newSet + legacyS;
    both.sort();

    const std::vector<ShapeCase> cases = {
        {"legacy, Pump S, load in N", FileSet::Legacy, SamplePump::PumpS, AutosamplerQuantity::LoadNewton, legacyS},
        {"legacy, Pump A2, load in kg",
         FileSet::Legacy,
         SamplePump::PumpA2,
         AutosamplerQuantity::LoadKilogram,
         {QStringLiteral("Autosampler.txt"), QStringLiteral("Pump A.txt"), QStringLiteral("Pump A2.txt"),
          QStringLiteral("Pump B.txt"), QStringLiteral("commandLog.txt")}},
        {"legacy, temperature log, tray temperature",
         FileSet::Legacy,
         SamplePump::Temperature,
         AutosamplerQuantity::Temperature,
         {QStringLiteral("Autosampler.txt"), QStringLiteral("Pump A.txt"), QStringLiteral("Pump B.txt"),
          QStringLiteral("commandLog.txt"), QStringLiteral("corvane-halden-lens_20261213.txt")}},
        {"new set", FileSet::New, SamplePump::PumpS, AutosamplerQuantity::LoadNewton, newSet},
        {"both sets", FileSet::Both, SamplePump::PumpS, AutosamplerQuantity::LoadNewton, both},
    };
    // The autosampler file's extra first line must name the quantity chosen for the run.
    const std::map<AutosamplerQuantity, QByteArray> headings = {{AutosamplerQuantity::LoadNewton, "load [N]"},
                                                                {AutosamplerQuantity::LoadKilogram, "load [kg]"},
                                                                {AutosamplerQuantity::Temperature, "temp [C]"}};

    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        RunOptions opts = smallSpec();
        opts.fileSet = c.set;
        opts.samplePump = c.sample;
        opts.autosamplerQuantity = c.quantity;
        const GeneratedRun run = generateRun(opts, dir.path());
        EXPECT_EQ(fileNames(dir.path()), c.files);
        EXPECT_EQ(run.linesPerSecondLog, 600);
        for (const QString &name : c.files) {
            SCOPED_TRACE(name.toStdString());
            // Files with no entry of their own, the new set's flow and pressure logs, share the
            // time-and-value shape of pressureALog.txt.
            const auto shape = shapes.count(name) ? shapes.at(name) : shapes.at(QStringLiteral("pressureALog.txt"));
            const QRegularExpression data(QLatin1Char('^') + shape.first + QLatin1Char('$'));
            QList<QByteArray> all = lines(dir.filePath(name));
            ASSERT_FALSE(all.isEmpty());
            // Files with a heading must have a first line that contains "time". It is taken off
            // before the data lines are counted.
            if (!shape.second.isEmpty()) {
                EXPECT_TRUE(all.takeFirst().contains(shape.second.toLatin1()));
            }
            // The autosampler file has one more heading line, the quantity, which is taken off
            // after the first one.
            if (name == QLatin1String("Autosampler.txt")) {
                EXPECT_TRUE(all.takeFirst().contains(headings.at(c.quantity)));
            }
            // The command log's length depends on the jobs, so only the other files must have
            // exactly one line a second.
            if (name != QLatin1String("commandLog.txt")) {
                EXPECT_EQ(all.size(), 600);
            }
            // The ^ and $ anchors make each data line match the whole shape, with no stray
            // columns.
            for (const QByteArray &line : all)
                ASSERT_TRUE(data.match(QString::fromLatin1(line)).hasMatch()) << line.toStdString();
        }
    }
}

TEST(RunGenerator, OneLinePerSecondWithMillisecondsThatNeverRoundIntoTheNextSecond)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.fileSet = FileSet::Both;
    generateRun(opts, dir.path());
    for (const QString &name :
         {QStringLiteral("Pump A.txt"), QStringLiteral("Autosampler.txt"), QStringLiteral("flowARealLog.txt")}) {
        SCOPED_TRACE(name.toStdString());
        QList<QByteArray> all = lines(dir.filePath(name));
        // The flow logs begin with the bare clock and have no heading. The others carry the date
        // first and a heading line.
        const int offset = name.startsWith(QLatin1String("flow")) ? 0 : 11;
        if (offset)
            all.removeFirst(); // heading
        int previous = -1;
        for (const QByteArray &line : all) {
            const int second = secondOfDay(line, offset);
            if (previous >= 0) {
                // Consecutive seconds with no gap or repeat, since this run has no missing
                // seconds.
                ASSERT_EQ(second, previous + 1) << line.toStdString();
            }
            previous = second;
            // "HH:MM:SS." is nine characters, so this reads the milliseconds. Keeping them below
            // 500 means rounding to the second never gives the next one: 10:00:05.499 still rounds
            // to 5.
            ASSERT_LT(line.mid(offset + 9, 3).toInt(), 500) << line.toStdString();
        }
    }
}

TEST(RunGenerator, CrossingMidnightRollsTheClockAndTheDateOver)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.fileSet = FileSet::Both;
    opts.samplePump = SamplePump::Temperature;
    opts.startSecondOfDay = 23 * 3600 + 58 * 60; // 23:58:00, ten minutes
    generateRun(opts, dir.path());

    // Pump A is dated, so at midnight both the clock and the date must move on. The stamp just
    // before the first 00:00:00 is 23:59:59 of the earlier date.
    const QList<QByteArray> pump = lines(dir.filePath(QStringLiteral("Pump A.txt")));
    const auto it = std::find_if(pump.begin(), pump.end(),
                                 [](const QByteArray &l) { return l.startsWith("2026-12-14 00:00:00."); });
    ASSERT_NE(it, pump.end());
    EXPECT_TRUE((it - 1)->startsWith("2026-12-13 23:59:59."));
    // 600 seconds from 23:58:00 end with second 00:07:59.
    EXPECT_TRUE(pump.last().startsWith("2026-12-14 00:07:59."));

    // These logs carry the clock alone, which simply wraps to 00:00:00 after 23:59:59.
    for (const QString &name :
         {QStringLiteral("pressureALog.txt"), QStringLiteral("corvane-halden-lens_20261213.txt")}) {
        const QList<QByteArray> all = lines(dir.filePath(name));
        const auto at =
            std::find_if(all.begin(), all.end(), [](const QByteArray &l) { return l.startsWith("00:00:00."); });
        ASSERT_NE(at, all.end()) << name.toStdString();
        EXPECT_TRUE((at - 1)->startsWith("23:59:59.")) << name.toStdString();
    }
}

TEST(RunGenerator, LeavesOutExactlyTheMissingSecondsAwayFromTheEdges)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.missingSeconds = 47;
    const GeneratedRun run = generateRun(opts, dir.path());
    ASSERT_EQ(run.missing.size(), 47u);
    EXPECT_EQ(run.linesPerSecondLog, 600 - 47);
    // run.missing is ascending. No missing second falls in the first seven seconds or on the last
    // one (599), so both ends of the run are written.
    EXPECT_GE(run.missing.front(), 7);
    EXPECT_LE(run.missing.back(), 598);

    for (const QString &name :
         {QStringLiteral("Pump A.txt"), QStringLiteral("Pump S.txt"), QStringLiteral("Autosampler.txt")}) {
        QList<QByteArray> all = lines(dir.filePath(name));
        all.removeFirst();
        ASSERT_EQ(all.size(), 600 - 47) << name.toStdString();
        // Starts with all 600 offsets, and each written line removes its own. What remains must
        // equal run.missing in the same ascending order.
        std::set<std::int64_t> absent;
        for (std::int64_t s = 0; s < 600; ++s)
            absent.insert(s);
        for (const QByteArray &line : all)
            absent.erase(secondOfDay(line) - opts.startSecondOfDay);
        EXPECT_EQ(std::vector<std::int64_t>(absent.begin(), absent.end()), run.missing) << name.toStdString();
    }
}

TEST(RunGenerator, DamagesOnlyValueColumnsThatLoadAsGaps)
{
    for (SamplePump sample : {SamplePump::PumpS, SamplePump::PumpA2}) {
        QTemporaryDir dir;
        RunOptions opts = smallSpec();
        opts.samplePump = sample;
        opts.damagedValues = 60;
        const GeneratedRun run = generateRun(opts, dir.path());
        EXPECT_EQ(run.damagedValues, 60);
        // Any field after the stamp that is not a plain decimal number counts as damaged.
        const QRegularExpression number(QStringLiteral(R"(^-?\d+\.\d+$)"));
        int damaged = 0;
        for (const QString &name : fileNames(dir.path())) {
            // Only the pump files are counted. Reaching exactly 60 shows that every damaged value
            // landed in them.
            if (!name.startsWith(QLatin1String("Pump")))
                continue;
            QList<QByteArray> all = lines(dir.filePath(name));
            all.removeFirst();
            for (const QByteArray &line : all) {
                const QList<QByteArray> columns = line.split('\t');
                for (qsizetype c = 1; c < columns.size(); ++c) {
                    if (number.match(QString::fromLatin1(columns[c])).hasMatch())
                        continue;
                    ++damaged;
                    // Pump A2's pressure column would stop the file instead of leaving a gap.
                    EXPECT_FALSE(name == QLatin1String("Pump A2.txt") && c == 2) << line.toStdString();
                }
            }
        }
        EXPECT_EQ(damaged, 60);
    }
}

TEST(RunGenerator, CommandLogStartsWithAJobAndEndsOnlyStartedJobs)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.durationSeconds = 4 * 3600;
    opts.overlappingJobs = true;
    // Four hours with overlapping jobs and air flushing, long enough for both a two-job start line
    // and a flush sequence to occur.
    opts.flushAir = true;
    const GeneratedRun run = generateRun(opts, dir.path());
    const QList<QByteArray> all = lines(dir.filePath(QStringLiteral("commandLog.txt")));
    // The generator reports how many lines it wrote, and the file must hold exactly that many.
    ASSERT_EQ(all.size(), run.commandLogLines);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(all.first().contains("Starting job"));

    const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    std::multiset<QString> open;
    bool twoOnOneLine = false, flushStarted = false, flushPumpLine = false;
    int previous = 0;
    for (const QByteArray &line : all) {
        // The layout is fixed: a space after the 10-character date, and a tab after the
        // 12-character clock that starts at 11 (11 + 12 = 23).
        ASSERT_EQ(line.at(10), ' ');
        ASSERT_EQ(line.at(23), '\t');
        const int second = secondOfDay(line);
        // Stamps may repeat but never go back, since several commands can share a second.
        ASSERT_GE(second, previous) << line.toStdString();
        previous = second;
        const QString text = QString::fromLatin1(line);
        const bool start = text.contains(QLatin1String("Starting job"));
        const bool end = text.contains(QLatin1String("Ended job"));
        QStringList names;
        for (auto m = quoted.globalMatch(text); m.hasNext();)
            names << m.next().captured(1);
        if (start) {
            twoOnOneLine |= names.size() == 2;
            // Text must follow the last quote, or the name is not found.
            EXPECT_FALSE(line.endsWith('\'')) << line.toStdString();
            // A multiset, because the same job name can be open more than once. erase(it) below
            // closes a single copy.
            for (const QString &n : names)
                open.insert(n);
        } else if (end) {
            // An end line names one job, which must have been started and not yet ended.
            ASSERT_EQ(names.size(), 1) << line.toStdString();
            const auto it = open.find(names.first());
            ASSERT_NE(it, open.end()) << line.toStdString();
            open.erase(it);
        }
        // Compared in lower case so the check is independent of capitalization. Once flushStarted
        // is true it stays true, and flushPumpLine needs a Pump A line on or after the flush line.
        flushStarted |= text.toLower().contains(QLatin1String("'flush air' started"));
        flushPumpLine |= flushStarted && text.toLower().contains(QLatin1String("pump a ["));
    }
    EXPECT_TRUE(twoOnOneLine);
    EXPECT_TRUE(flushPumpLine);
}

TEST(RunGenerator, WritesErrorLogsAndXmlWhereTheProgramLooksForThem)
{
    QTemporaryDir dir;
    RunOptions opts = smallSpec();
    opts.errorLogs = true;
    opts.xmlFiles = true;
    generateRun(opts, dir.filePath(QStringLiteral("runs/Run1")));
    const QStringList names = fileNames(dir.filePath(QStringLiteral("runs/Run1")));
    // Besides the plain logs, rotated copies named by date and by number must be present.
    for (const char *log : {"error.log", "errorServer.log", "protocol.log", "unhandleerrors.log", "message.log",
                            "error.log.2026-12-11", "error.log.2026-12-12", "protocol.log.1", "protocol.log.10"})
        EXPECT_TRUE(names.contains(QLatin1String(log))) << log;
    EXPECT_TRUE(readFile(dir.filePath(QStringLiteral("runs/Run1/error.log"))).contains("Booting"));
    // XML files lie beside the run folder, each with its root element on the first line.
    EXPECT_TRUE(lines(dir.filePath(QStringLiteral("runs/PeptideMap.xml"))).first() == "<batch>");
    EXPECT_TRUE(lines(dir.filePath(QStringLiteral("runs/configdump.xml"))).first() == "<configuration>");
}

TEST(RunGenerator, CommandLineWritesARunAndRejectsBadArguments)
{
    // RUNGEN_EXE is the path of the generator's command-line program, set by the build.
    const QString exe = QStringLiteral(RUNGEN_EXE);
    QTemporaryDir dir;
    QProcess p;
    // Three minutes from 23:59:00, with Pump A2, no command log, LF line ends and no console
    // output.
    p.start(exe, {dir.filePath(QStringLiteral("Run")), QStringLiteral("--minutes"), QStringLiteral("3"),
                  QStringLiteral("--start"), QStringLiteral("23:59:00"), QStringLiteral("--pump-a2"),
                  QStringLiteral("--no-commandlog"), QStringLiteral("--lf"), QStringLiteral("--quiet")});
    // waitForFinished is false on a timeout or when the program cannot start.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // No commandLog.txt, and Pump A2.txt where Pump S.txt would otherwise be.
    EXPECT_EQ(fileNames(dir.filePath(QStringLiteral("Run"))),
              QStringList({QStringLiteral("Autosampler.txt"), QStringLiteral("Pump A.txt"),
                           QStringLiteral("Pump A2.txt"), QStringLiteral("Pump B.txt")}));
    const QByteArray bytes = readFile(dir.filePath(QStringLiteral("Run/Pump A.txt")));
    EXPECT_FALSE(bytes.contains('\r'));
    // One heading line plus 180 seconds of data gives 181 line ends.
    EXPECT_EQ(bytes.count('\n'), 181);
    // The leading "\n" makes sure the midnight stamp begins a line. It comes 60 seconds into the
    // run.
    EXPECT_TRUE(bytes.contains("\n2026-12-14 00:00:00."));

    // No arguments, an unknown set name, hour 25 and an unknown option must each end with exit
    // code 2.
    for (const QStringList &bad :
         {QStringList{}, QStringList{QStringLiteral("X"), QStringLiteral("--set"), QStringLiteral("old")},
          QStringList{QStringLiteral("X"), QStringLiteral("--start"), QStringLiteral("25:00:00")},
          QStringList{QStringLiteral("X"), QStringLiteral("--bogus")}}) {
        // The same QProcess is started again. This is allowed because the previous run has
        // finished.
        p.start(exe, bad);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 2) << bad.join(QLatin1Char(' ')).toStdString();
    }
}
