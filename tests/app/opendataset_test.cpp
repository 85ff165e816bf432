/*
 * Exercises DataSetOpener end to end against real files in a temporary folder. Each test writes
 * logs, or builds zip archives with the zip tool or the Python helper. It opens them through an
 * opener built from the fixture's tree, recently-used list, known log names, scripted ports and a
 * host, then checks the run tree, the extracted member list, the files under the temporary folder
 * and the texts sent to the ports. Custom OpenHost subclasses record progress, cancel at a chosen
 * report, or run code between reports; this is how cancelling, a filling disk and a tree that
 * fills during unzipping are driven.
 */
#include "app/opendataset.h"
#include "app/treenavigation.h"
#include "app/ziparchive.h"
#include "fakewindows.h"
#include "logdata/logfilenames.h"
#include "logdata/seams.h"
#include "ziptools.h"

#include "testfiles.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <map>

using namespace runscope;
using namespace runscope::test;

namespace {

// Records the tree's state and the progress bar; the busy cursor and the status texts go to
// the scripted ports.
class RecordingHost : public OpenHost {
public:
    // A disabled tree logs busy and a re-enabled one logs idle, so a finished opening's entries
    // start with busy and end with idle.
    void SetTreeEnabled(bool enabled) override { log << (enabled ? QStringLiteral("idle") : QStringLiteral("busy")); }
    void SetProgressMax(int max) override { log << QStringLiteral("max %1").arg(max); }
    void SetProgress(int p) override { log << QStringLiteral("progress %1").arg(p); }
    // Every call in arrival order, kept across all openings of one test; tests compare its first
    // entry, its last entry or the whole list.
    QStringList log;
};

// Members are declared in dependency order: the model needs modes and profile, the navigation
// needs the model, and the window ops need the navigation. Reordering them would build one member
// from another that is not yet constructed.
struct OpenFixture : ::testing::Test {
    QTemporaryDir dir;
    // Extraction root given to every opener; an archive unzips into a folder named after it inside
    // this one, as runs.zip into temp/runs.
    QString temp;
    StartupModes modes;
    ColorProfile profile = ColorProfile::Defaults();
    RunTreeModel model{modes, profile};
    RunTreeNavigation tree{model};
    FakeWindowOps ops{tree};
    MruList mru;
    QStringList known;
    ScriptedPorts ports;
    RecordingHost host;

    void SetUp() override
    {
        // Made up front because tests list this folder's entries and expect it to exist and be
        // empty when nothing stays behind.
        temp = dir.path() + QStringLiteral("/temp");
        QDir().mkpath(temp);
        // Connects the navigation to the fake window ops so that opened runs appear in
        // ops.windows.
        tree.setWindowOps(&ops);
    }
    DataSetOpener opener()
    {
        // Recomputed from the current expert mode on each call. It is stored in the fixture so it
        // lives as long as the fixture, not just the call.
        known = KnownLogFiles(modes.expertMode);
        return DataSetOpener(OpenContext{tree, mru, known, modes.expertMode, temp, ports, host});
    }
    QStringList runsOf(const QString &folder)
    {
        // Children of a top-level folder in tree order. An absent folder gives an empty list
        // instead of a failure, so tests can assert that nothing was listed.
        QStringList names;
        if (TreeNode *f = model.findTopLevel(folder))
            for (const auto &c : f->children)
                names << c->text;
        return names;
    }
};

TEST_F(OpenFixture, LogFileOpensItsRunAndTakesTheTopOfTheList)
{
    const QString src = dir.path() + QStringLiteral("/data");
    writeFile(src, QStringLiteral("R1/flowADesiredLog.txt"), "x\r\n");
    writeFile(src, QStringLiteral("R1/Pump A.txt"), "x\r\n");
    auto o = opener();
    const QString first = src + QStringLiteral("/R1/flowADesiredLog.txt");
    // Both arguments name the same file in every call in these tests.
    o.OpenDataSet(first, first);
    EXPECT_EQ(runsOf(QStringLiteral("data")), strings({"R1"}));
    ASSERT_EQ(ops.windows.size(), 1u);
    EXPECT_EQ(ops.windows[0]->loadedFolder, src + QStringLiteral("/R1"));
    EXPECT_EQ(mru.entries(), QStringList{first});
    EXPECT_EQ(ports.status.last(), QStringLiteral("Ready."));
    // busy comes before all other host calls of the opening, and idle comes after them.
    EXPECT_EQ(host.log.first(), QStringLiteral("busy"));
    EXPECT_EQ(host.log.last(), QStringLiteral("idle"));

    const QString second = src + QStringLiteral("/R1/Pump A.txt");
    o.OpenDataSet(second, second);
    EXPECT_EQ(mru.entries(), QStringList{second}); // same folder: replaced
    EXPECT_EQ(runsOf(QStringLiteral("data")), strings({"R1"}));
    // Opening another log of the run that is already open reuses its window and keeps the run
    // selected.
    EXPECT_EQ(ops.windows.size(), 1u);
    EXPECT_EQ(model.selected()->text, QStringLiteral("R1"));
}

// A path that does not exist and a file with an unhandled extension each still go to the top of
// the recently-used list, the later one first. They list nothing and set no status, but the tree
// goes busy and idle once per opening.
TEST_F(OpenFixture, MissingFileAndOtherExtensionsOnlyMoveTheEntry)
{
    auto o = opener();
    const QString other = writeFile(dir.path(), QStringLiteral("notes.doc"), "x");
    o.OpenDataSet(dir.path() + QStringLiteral("/gone/Pump A.txt"), dir.path() + QStringLiteral("/gone/Pump A.txt"));
    o.OpenDataSet(other, other);
    EXPECT_EQ(mru.entries(), (QStringList{other, dir.path() + QStringLiteral("/gone/Pump A.txt")}));
    EXPECT_TRUE(model.topLevel().empty());
    EXPECT_TRUE(ports.status.isEmpty());
    EXPECT_EQ(host.log, strings({"busy", "idle", "busy", "idle"}));
}

// Only members with known log names and a nonzero size are extracted. notes.doc and Run3's empty
// Pump A.txt are skipped, and error.log is left out with expert mode off while error.log.2 is
// kept. Run3 is not listed even though one of its files was extracted.
TEST_F(OpenFixture, ArchiveListsItsRunsWithoutOpeningThem)
{
    const QString src = dir.path() + QStringLiteral("/src");
    writeFile(src, QStringLiteral("LogFiles/Run1/Pump A.txt"), "13:00:00.000\t1\r\n");
    writeFile(src, QStringLiteral("LogFiles/Run1/commandLog.txt"), "c\r\n");
    writeFile(src, QStringLiteral("LogFiles/Run1/notes.doc"), "n");
    writeFile(src, QStringLiteral("LogFiles/Run2/pressureALog.txt"), "p\r\n");
    writeFile(src, QStringLiteral("LogFiles/Run3/Pump A.txt"), QByteArray()); // zero size
    writeFile(src, QStringLiteral("LogFiles/Run3/error.log"), "e\r\n");       // expert mode only
    writeFile(src, QStringLiteral("LogFiles/Run3/error.log.2"), "e\r\n");
    const QString zip = dir.path() + QStringLiteral("/runs.zip");
    zipWithTool(src, zip, {QStringLiteral("LogFiles")});

    auto o = opener();
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(runsOf(QStringLiteral("LogFiles")), strings({"Run1", "Run2"}));
    // Listing an archive's runs opens no window.
    EXPECT_TRUE(ops.windows.empty());
    // Sorted so the check does not depend on the order in which members were extracted.
    QStringList extracted = o.extracted;
    extracted.sort();
    EXPECT_EQ(extracted, strings({"LogFiles/Run1/Pump A.txt", "LogFiles/Run1/commandLog.txt",
                                  "LogFiles/Run2/pressureALog.txt", "LogFiles/Run3/error.log.2"}));
    // unzipped into a folder of the archive's own inside the temporary folder
    const QString own = temp + QStringLiteral("/runs");
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/LogFiles/Run1/Pump A.txt")));
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/LogFiles/Run1/notes.doc")));
    EXPECT_FALSE(QFileInfo::exists(own + QStringLiteral("/LogFiles/Run3/Pump A.txt")));
    // The run node records the extracted folder on disk, not a path inside the archive.
    EXPECT_EQ(model.findTopLevel(QStringLiteral("LogFiles"))->firstChild()->record<TViewNodeData>()->folder,
              own + QStringLiteral("/LogFiles/Run1"));
    // The first status counts every archive entry, not only the four extracted files, so the
    // expected total is read from the archive itself.
    EXPECT_EQ(
        ports.status,
        (QStringList{QStringLiteral("Unzipping file 0 of %1, please wait...").arg(ZipArchive::open(zip)->entryCount()),
                     QStringLiteral("Ready.")}));
    EXPECT_TRUE(ports.asked.isEmpty());
    EXPECT_EQ(mru.entries(), QStringList{zip});

    // opened again: extracted anew, nothing listed twice
    o.OpenDataSet(zip, zip);
    // Reopening extracts again, but the tree keeps one node per run.
    EXPECT_EQ(runsOf(QStringLiteral("LogFiles")), strings({"Run1", "Run2"}));
}

TEST_F(OpenFixture, UnsafeEncryptedAndCorruptMembers)
{
    const QString zip = dir.path() + QStringLiteral("/mixed.zip");
    QByteArray big;
    for (int i = 0; i < 3000; ++i)
        big += "13:00:00.000\t" + QByteArray::number(i) + "\r\n";
    // The first three names climb out with .., are absolute, or use backslashes; none of them may
    // be written anywhere. Odd uses bzip2 compression, and Bad is damaged after zipping.
    zipWithPython(zip, {{QStringLiteral("../x/Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("/abs/Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("a\\..\\..\\Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("ok/Good/Pump A.txt"), "13:00:00.000\t1\r\n"},
                        {QStringLiteral("ok/Bad/Pump A.txt"), big},
                        {QStringLiteral("ok/Odd/Pump A.txt"), "1\r\n", QStringLiteral("bzip2")}});
    corruptMemberData(zip, QStringLiteral("ok/Bad/Pump A.txt"));
    auto o = opener();
    o.OpenDataSet(zip, zip);
    // Only Good is listed: Bad and Odd are dropped, and the escaping members produce no run.
    EXPECT_EQ(runsOf(QStringLiteral("ok")), strings({"Good"}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/x/Pump A.txt")));
    // Checks the absolute path on the real filesystem root, not under dir.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs/Pump A.txt")));
    EXPECT_EQ(o.extracted, strings({"ok/Good/Pump A.txt"}));
    // the unsupported member is reported as it comes, the corrupt one once at the end
    ASSERT_EQ(ports.asked.size(), 2);
    EXPECT_TRUE(ports.asked[0].startsWith(QStringLiteral("Unzip error :")));
    EXPECT_TRUE(ports.asked[0].endsWith(QStringLiteral(" for file: ok/Odd/Pump A.txt")));
    // The damaged-member message gives the count, the archive's file name and the member names,
    // and ends with a period.
    EXPECT_EQ(ports.asked[1],
              QStringLiteral("1 of the log files in mixed.zip are damaged and were skipped: ok/Bad/Pump A.txt."));
}

TEST_F(OpenFixture, EncryptedMemberIsReportedWithCode4096)
{
    const QString src = dir.path() + QStringLiteral("/src");
    writeFile(src, QStringLiteral("x/Pump A.txt"), "13:00:00.000\t1\r\n");
    const QString zip = dir.path() + QStringLiteral("/secret.zip");
    zipWithTool(src, zip, {QStringLiteral("x")}, {QStringLiteral("-P"), QStringLiteral("pw")});
    auto o = opener();
    o.OpenDataSet(zip, zip);
    // The password-protected member produces a single question that names the member; nothing is
    // extracted into the tree.
    EXPECT_EQ(ports.asked, strings({"Unzip error :4096 for file: x/Pump A.txt"}));
    EXPECT_TRUE(model.topLevel().empty());
}

// 450 stored .doc members, none of them logs. Statuses come at members 0, 200 and 400 and then
// Ready, the bar's maximum is the member count, and the bar ends at 0.
TEST_F(OpenFixture, ProgressEveryTwoHundredMembers)
{
    std::vector<PyMember> members;
    for (int i = 0; i < 450; ++i)
        members.push_back({QStringLiteral("r/f%1.doc").arg(i), "x", QStringLiteral("stored")});
    const QString zip = dir.path() + QStringLiteral("/many.zip");
    zipWithPython(zip, members);
    auto o = opener();
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(ports.status,
              strings({"Unzipping file 0 of 450, please wait...", "Unzipping file 200 of 450, please wait...",
                       "Unzipping file 400 of 450, please wait...", "Ready."}));
    EXPECT_TRUE(host.log.contains(QStringLiteral("max 450")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("progress 400")));
    EXPECT_EQ(host.log.last(), QStringLiteral("progress 0"));
}

TEST_F(OpenFixture, FileNamedZipThatIsNoArchive)
{
    const QString fake = writeFile(dir.path(), QStringLiteral("fake.zip"), "no archive");
    auto o = opener();
    o.OpenDataSet(fake, fake);
    EXPECT_TRUE(model.topLevel().empty());
    // Only Ready is shown: no unzipping status comes before the archive fails to open.
    EXPECT_EQ(ports.status, strings({"Ready."}));
    EXPECT_EQ(ports.asked,
              strings({"The archive fake.zip could not be read: it is damaged, incomplete or no zip archive."}));
}

TEST_F(OpenFixture, ArchiveOfAnA2InstrumentKeepsItsSamplePumpLog)
{
    const QString src = dir.path() + QStringLiteral("/src");
    writeFile(src, QStringLiteral("L/Run1/Pump A.txt"), "a\r\n");
    writeFile(src, QStringLiteral("L/Run1/Pump A2.txt"), "a2\r\n");
    const QString zip = dir.path() + QStringLiteral("/a2.zip");
    zipWithTool(src, zip, {QStringLiteral("L")});
    auto o = opener();
    o.OpenDataSet(zip, zip);
    // Pump A2.txt is a known log name, so it is extracted next to Pump A.txt.
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/a2/L/Run1/Pump A2.txt")));
}

// An archive of `runs` runs named Run1.. under LogFiles, made by the zip tool; each run's
// logs are long enough to be compressed.
QString runsArchive(const QString &folder, const QString &name, int runs, const QByteArray &mark = "a")
{
    // Each archive name gets its own source folder, so archives built in the same folder share no
    // sources.
    const QString src = folder + QStringLiteral("/src-") + name;
    QByteArray log;
    for (int i = 0; i < 2000; ++i)
        log += "13:00:" + QByteArray::number(10 + i % 50) + ".000\t" + QByteArray::number(i) + "\t" + mark + "\r\n";
    QStringList members;
    for (int r = 1; r <= runs; ++r) {
        writeFile(src, QStringLiteral("LogFiles/Run%1/Pump A.txt").arg(r), log);
        writeFile(src, QStringLiteral("LogFiles/Run%1/Pump B.txt").arg(r), log);
        members << QStringLiteral("LogFiles/Run%1").arg(r);
    }
    QDir().mkpath(folder);
    const QString zip = folder + QLatin1Char('/') + name;
    zipWithTool(src, zip, members);
    return zip;
}

// The byte offset of a member's compressed data in an archive (after its local header).
qint64 dataOffset(const QByteArray &zip, const QByteArray &name)
{
    // Walks the local file headers with the standard PK\x03\x04 signature. In each header the name
    // length is at offset 26 and the extra-field length at 28, both little-endian, and the name
    // starts at 30.
    const qsizetype header = zip.indexOf(QByteArray("PK\x03\x04", 4));
    for (qsizetype at = header; at >= 0; at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 4)) {
        const auto u16 = [&](qsizetype p) {
            // Little-endian 16-bit read of two bytes at p.
            return static_cast<quint8>(zip[p]) | static_cast<quint8>(zip[p + 1]) << 8;
        };
        const int nameLength = u16(at + 26), extraLength = u16(at + 28);
        if (zip.mid(at + 30, nameLength) == name)
            return at + 30 + nameLength + extraLength;
    }
    // -1 when no header carries the name; callers assert a positive offset before using it.
    return -1;
}

// One three-run archive is damaged in three ways. Each case states which runs must still be listed
// and which questions the user gets.
TEST_F(OpenFixture, DamagedArchivesSayWhatCouldNotBeReadAndKeepTheRest)
{
    const QString zip = runsArchive(dir.path(), QStringLiteral("runs.zip"), 3);
    const QByteArray whole = readFile(zip);
    struct Case {
        const char *what;
        QByteArray bytes;
        QStringList runs;     // listed under LogFiles
        QStringList messages; // what the user is told
    };
    QByteArray flipped = whole;
    const qint64 at = dataOffset(whole, "LogFiles/Run2/Pump A.txt");
    ASSERT_GT(at, 0);
    // Inverts 40 bytes that start 20 bytes into Run2's Pump A data. Its local header and every
    // other member stay intact.
    for (qint64 i = at + 20; i < at + 60; ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    // Cut 50 bytes into Run3's Pump A data, the archive loses its central list. Members before the
    // cut are still unzipped, and the cut member is reported as damaged.
    const std::vector<Case> cases{
        {"cut short, as an interrupted download",
         whole.left(dataOffset(whole, "LogFiles/Run3/Pump A.txt") + 50),
         strings({"Run1", "Run2"}),
         {QStringLiteral(
              "The archive runs.zip is incomplete or damaged: its list of files is missing. The files at its "
              "start are unzipped as far as they can be read."),
          QStringLiteral("1 of the log files in runs.zip are damaged and were skipped: LogFiles/Run3/Pump A.txt.")}},
        {"a text file named .zip",
         QByteArray("<html>Service unavailable</html>\r\n"),
         {},
         {QStringLiteral("The archive runs.zip could not be read: it is damaged, incomplete or no zip archive.")}},
        {"flipped bytes in one member",
         flipped,
         strings({"Run1", "Run3"}),
         {QStringLiteral("1 of the log files in runs.zip are damaged and were skipped: LogFiles/Run2/Pump A.txt.")}},
    };
    // Each case has its own temporary folder, model, tree, ports, list and known names, so no
    // extraction or message reaches another case; only the recording host is shared.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir caseDir;
        const QString damaged = writeFile(caseDir.path(), QStringLiteral("runs.zip"), c.bytes);
        RunTreeModel caseModel{modes, profile};
        RunTreeNavigation caseTree{caseModel};
        ScriptedPorts casePorts;
        MruList caseMru;
        // Expert mode is off, matching the false passed to OpenContext.
        const QStringList caseKnown = KnownLogFiles(false);
        DataSetOpener o(OpenContext{caseTree, caseMru, caseKnown, false, caseDir.path() + QStringLiteral("/temp"),
                                    casePorts, host});
        o.OpenDataSet(damaged, damaged);
        QStringList listed;
        if (TreeNode *f = caseModel.findTopLevel(QStringLiteral("LogFiles")))
            for (const auto &run : f->children)
                listed << run->text;
        EXPECT_EQ(listed, c.runs);
        EXPECT_EQ(casePorts.asked, c.messages);
        EXPECT_EQ(casePorts.status.last(), QStringLiteral("Ready."));
    }
}

// Counts its progress reports and can stop the unzipping, or do something meanwhile.
class ReportingHost : public OpenHost {
public:
    // Collects every progress value. The list's size is the number of reports so far, and both
    // hooks depend on it.
    void SetProgress(int p) override { progress << p; }
    void ProcessEvents() override
    {
        // Runs meanwhile only while exactly two reports have been recorded. If events are
        // processed several times between the second and third report, it runs each time.
        if (meanwhile && progress.size() == 2)
            meanwhile();
    }
    // Says yes from the cancelAt-th report on; for example, cancelAt 2 cancels as soon as the
    // second report arrives.
    bool CancelRequested() override { return progress.size() >= cancelAt; }
    QList<int> progress;
    // Far beyond any report count, so nothing is cancelled unless a test lowers it.
    qsizetype cancelAt = 1 << 30;
    std::function<void()> meanwhile;
};

// With far fewer than 200 members, the member count alone would give only the first status. The
// two further statuses come from the bytes unzipped inside the 5 MiB members.
TEST_F(OpenFixture, LargeMembersAreCountedAsTheyCome)
{
    const QString src = dir.path() + QStringLiteral("/big");
    const QByteArray zeros(5 << 20, '0'); // above the bytes between two reports
    for (int r = 1; r <= 3; ++r)
        writeFile(src, QStringLiteral("L/R%1/Pump A.txt").arg(r), zeros);
    const QString zip = dir.path() + QStringLiteral("/big.zip");
    zipWithTool(src, zip, {QStringLiteral("L")});
    const int members = ZipArchive::open(zip)->entryCount(); // the folders are members too
    ReportingHost counting;
    known = KnownLogFiles(false);
    // Built inline with the counting host, because opener() always uses the recording host.
    DataSetOpener(OpenContext{tree, mru, known, false, temp, ports, counting}).OpenDataSet(zip, zip);
    QStringList counted;
    for (const QString &s : ports.status)
        if (s.startsWith(QStringLiteral("Unzipping")))
            counted << s;
    EXPECT_EQ(counted.size(), 3) << counted.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(counted.first(), QStringLiteral("Unzipping file 0 of %1, please wait...").arg(members));
    EXPECT_EQ(runsOf(QStringLiteral("L")), strings({"R1", "R2", "R3"}));
}

// An archive of `runs` one-log runs L/R000.. made by the zip tool; `mark` ends every line.
QString numberedRuns(const QString &folder, int runs, const QByteArray &mark)
{
    const QString src = folder + QStringLiteral("/src");
    // Removes the previous sources and archive, so rebuilding with another mark leaves no stale
    // runs or members.
    QDir(src).removeRecursively();
    for (int i = 0; i < runs; ++i)
        writeFile(src, QStringLiteral("L/R%1/Pump A.txt").arg(i, 3, 10, QLatin1Char('0')),
                  "13:00:00.000\t" + mark + "\r\n");
    const QString zip = folder + QStringLiteral("/many.zip");
    QFile::remove(zip);
    zipWithTool(src, zip, {QStringLiteral("L")});
    return zip;
}

// Cancelling at the second report, 200 members in, undoes the whole opening: nothing extracted, no
// L folder, an empty temporary folder. The status still ends with Ready.
TEST_F(OpenFixture, CancelRemovesWhatTheOpeningUnzippedAndListed)
{
    const QString zip = numberedRuns(dir.path(), 450, "a");
    ReportingHost cancelling;
    cancelling.cancelAt = 2; // at the second report
    known = KnownLogFiles(false);
    DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, cancelling});
    o.OpenDataSet(zip, zip);
    EXPECT_TRUE(o.extracted.isEmpty());
    EXPECT_FALSE(model.findTopLevel(QStringLiteral("L")));
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(ports.status.last(), QStringLiteral("Ready."));
}

// A full first opening extracts into temp/many. A cancelled second opening of the rebuilt archive
// must not touch those files or the 450 listed runs, and it leaves nothing besides many.
TEST_F(OpenFixture, CancelledOpeningLeavesTheEarlierExtractionWhole)
{
    QString zip = numberedRuns(dir.path(), 450, "first");
    known = KnownLogFiles(false);
    opener().OpenDataSet(zip, zip);
    ASSERT_EQ(runsOf(QStringLiteral("L")).size(), 450);
    const QString log = temp + QStringLiteral("/many/L/R300/Pump A.txt");
    ASSERT_EQ(readFile(log), "13:00:00.000\tfirst\r\n");

    zip = numberedRuns(dir.path(), 450, "second"); // the same archive, written anew
    ReportingHost cancelling;
    cancelling.cancelAt = 3; // past member 400: most of the new copy was written
    DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, cancelling});
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(readFile(log), "13:00:00.000\tfirst\r\n");
    EXPECT_EQ(readFile(temp + QStringLiteral("/many/L/R000/Pump A.txt")), "13:00:00.000\tfirst\r\n");
    EXPECT_EQ(runsOf(QStringLiteral("L")).size(), 450); // the earlier runs stay listed
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), strings({"many"}));

    // Not cancelled, the new copy takes the earlier one's place.
    opener().OpenDataSet(zip, zip);
    EXPECT_EQ(readFile(log), "13:00:00.000\tsecond\r\n");
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), strings({"many"}));
}

// Two cases: with no earlier copy, the opening writes straight into /many and everything is
// removed. With an earlier copy, it writes into /.many.opening, and only the earlier many stays,
// unchanged.
TEST_F(OpenFixture, OpenerGoingWhileItUnzipsRemovesItsPartAndKeepsTheEarlierCopy)
{
    // The frame closing during an opening: the opener goes, its work is stopped and joined.
    struct Case {
        const char *name;
        bool earlier;         // the archive was opened before
        const char *partial;  // where the new copy is being written
        QStringList leftOver; // in the temporary folder afterwards
    };
    const Case cases[] = {
        {"first opening", false, "/many", {}},
        {"opened again", true, "/.many.opening", {"many"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(temp).removeRecursively();
        QDir().mkpath(temp);
        known = KnownLogFiles(false);
        QString zip = numberedRuns(dir.path(), 450, "first");
        if (c.earlier) {
            opener().OpenDataSet(zip, zip);
            zip = numberedRuns(dir.path(), 450, "second");
        }
        ReportingHost reporting;
        QEventLoop loop;
        reporting.meanwhile = [&] { loop.quit(); }; // at the second report, 200 members in
        bool ended = false;
        {
            // Scoped so that the opener is destroyed while its work is still running, between the
            // second and third report.
            DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, reporting});
            // StartDataSet returns at once, and the callback runs only when the opening finishes;
            // here the opening is expected never to finish.
            ASSERT_TRUE(o.StartDataSet(zip, zip, [&] { ended = true; }));
            // Caps the wait at 60 s if the hook never fires; the following assertion then fails
            // instead of the test hanging.
            QTimer::singleShot(60000, &loop, &QEventLoop::quit);
            loop.exec();
            ASSERT_EQ(reporting.progress.size(), 2);
            // Confirms the partial copy is really on disk before the opener goes.
            ASSERT_TRUE(QFileInfo::exists(temp + QLatin1String(c.partial) + QStringLiteral("/L/R000/Pump A.txt")));
        }
        EXPECT_FALSE(ended);
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), c.leftOver);
        if (c.earlier) {
            EXPECT_EQ(readFile(temp + QStringLiteral("/many/L/R000/Pump A.txt")), "13:00:00.000\tfirst\r\n");
            EXPECT_EQ(readFile(temp + QStringLiteral("/many/L/R449/Pump A.txt")), "13:00:00.000\tfirst\r\n");
        }
    }
}

// Records what the unzipping shows and what the tree holds at each progress report.
class WatchingHost : public OpenHost {
public:
    std::function<void()> atReport;
    void ProcessEvents() override
    {
        // Runs at each point where the opener lets events through, so the tree can be sampled
        // between reports.
        if (atReport)
            atReport();
    }
    void ShowProgress(const UnzipProgress &p) override { shown.push_back(p); }
    std::vector<UnzipProgress> shown;
};

TEST_F(OpenFixture, ProgressCountsMembersAndBytesAndTheTreeFillsMeanwhile)
{
    const QString zip = numberedRuns(dir.path(), 450, "abc");
    const auto archive = ZipArchive::open(zip);
    const int members = archive->entryCount();
    // Sum of the uncompressed entry sizes: the byte total the last report should reach.
    std::uint64_t bytes = 0;
    for (int i = 0; i < members; ++i)
        bytes += archive->entry(i).size;
    WatchingHost watching;
    QList<qsizetype> listedAtReports;
    watching.atReport = [&] { listedAtReports << runsOf(QStringLiteral("L")).size(); };
    known = KnownLogFiles(false);
    DataSetOpener(OpenContext{tree, mru, known, false, temp, ports, watching}).OpenDataSet(zip, zip);

    ASSERT_FALSE(watching.shown.empty());
    // Neither counter goes backwards from one report to the next.
    for (std::size_t k = 1; k < watching.shown.size(); ++k) {
        EXPECT_GE(watching.shown[k].members, watching.shown[k - 1].members);
        EXPECT_GE(watching.shown[k].bytes, watching.shown[k - 1].bytes);
    }
    const UnzipProgress &last = watching.shown.back();
    EXPECT_EQ(last.members, members);
    EXPECT_EQ(last.memberCount, members);
    EXPECT_EQ(last.bytes, bytes);
    EXPECT_EQ(last.byteCount, bytes);
    // A run is listed once the unzipping has moved past its folder.
    ASSERT_GE(listedAtReports.size(), 3);
    // Nothing is listed at the first report, and some but not all runs are listed by the second.
    EXPECT_EQ(listedAtReports[0], 0);
    EXPECT_GT(listedAtReports[1], 0);
    EXPECT_LT(listedAtReports[1], 450);
    EXPECT_EQ(runsOf(QStringLiteral("L")).size(), 450);
}

// Two archives named runs.zip in different folders and an other.zip each hold Run1. The first
// keeps the plain name, and later ones get the archive name appended. Reopening a adds no node,
// and the extraction folders runs, runs-2 and other keep the logs apart.
TEST_F(OpenFixture, TwoArchivesWithTheSameRunNamesNeverMeet)
{
    const QString a = runsArchive(dir.path() + QStringLiteral("/one"), QStringLiteral("runs.zip"), 1, "from-one");
    const QString b = runsArchive(dir.path() + QStringLiteral("/two"), QStringLiteral("runs.zip"), 1, "from-two");
    const QString c = runsArchive(dir.path(), QStringLiteral("other.zip"), 1, "from-other");
    auto o = opener();
    for (const QString &zip : {a, b, c, a})
        o.OpenDataSet(zip, zip);
    EXPECT_EQ(runsOf(QStringLiteral("LogFiles")), strings({"Run1", "Run1 (other.zip)", "Run1 (runs.zip)"}));
    std::map<QString, QByteArray> pumpsOf; // node text -> what its two logs hold
    for (const auto &run : model.findTopLevel(QStringLiteral("LogFiles"))->children) {
        const QString folder = run->record<TViewNodeData>()->folder;
        const QByteArray pumpA = readFile(folder + QStringLiteral("/Pump A.txt"));
        const QByteArray pumpB = readFile(folder + QStringLiteral("/Pump B.txt"));
        EXPECT_EQ(pumpA, pumpB) << run->text.toStdString(); // both logs of one archive
        // The text after the last tab is the mark, which shows the archive that filled this
        // folder.
        pumpsOf[run->text] = pumpA.mid(pumpA.lastIndexOf('\t') + 1);
    }
    EXPECT_EQ(pumpsOf[QStringLiteral("Run1")], "from-one\r\n");
    EXPECT_EQ(pumpsOf[QStringLiteral("Run1 (runs.zip)")], "from-two\r\n");
    EXPECT_EQ(pumpsOf[QStringLiteral("Run1 (other.zip)")], "from-other\r\n");
    EXPECT_EQ(QDir(temp).entryList(QDir::Dirs | QDir::NoDotAndDotDot), strings({"other", "runs", "runs-2"}));
}

// An archive of one large log of zeros, made by the zip tool: small on disk, large unzipped.
QString zerosArchive(const QString &folder, int megabytes)
{
    // megabytes << 20 NUL bytes; for example, 12 gives 12582912 bytes.
    writeFile(folder + QStringLiteral("/src"), QStringLiteral("L/R1/Pump A.txt"), QByteArray(megabytes << 20, '\0'));
    const QString zip = folder + QStringLiteral("/zeros.zip");
    zipWithTool(folder + QStringLiteral("/src"), zip, {QStringLiteral("L")});
    return zip;
}

TEST_F(OpenFixture, ArchiveAboveTheSizeSettingAsksFirst)
{
    const QString zip = zerosArchive(dir.path(), 12);
    // The archive is under 1 MiB on disk, so the question is decided by the unzipped size, not the
    // archive's size.
    ASSERT_LT(QFileInfo(zip).size(), 1 << 20);
    known = KnownLogFiles(false);
    UnzipLimits limits;
    limits.askAboveBytes = 10 << 20; // the setting lowered
    // No free-space reserve, so only the size question can stop the unzipping.
    limits.keepFreeBytes = 0;
    ports.confirmAnswers = {false, true};
    DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, host, false, limits});
    o.OpenDataSet(zip, zip);
    // The first answer is no: one question is asked, nothing is extracted and nothing is listed.
    // The second opening gets yes and unzips the full 12 MiB.
    EXPECT_EQ(ports.confirmations,
              strings({"The archive zeros.zip unzips to 12 MB of log files, more than 10 MB. Unzip it?"}));
    EXPECT_TRUE(o.extracted.isEmpty());
    EXPECT_TRUE(model.topLevel().empty());
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(o.extracted, strings({"L/R1/Pump A.txt"}));
    EXPECT_EQ(QFileInfo(temp + QStringLiteral("/zeros/L/R1/Pump A.txt")).size(), 12 << 20);
}

TEST_F(OpenFixture, TooLittleDiskSpaceStopsWithAMessage)
{
    const QString zip = zerosArchive(dir.path(), 8);
    known = KnownLogFiles(false);
    const std::uint64_t available = static_cast<std::uint64_t>(QStorageInfo(dir.path()).bytesAvailable());
    UnzipLimits limits;
    // The archive as a whole would leave less than that, even should other tests free space meanwhile.
    limits.keepFreeBytes = available + (std::uint64_t{1} << 40);
    DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, host, false, limits});
    o.OpenDataSet(zip, zip);
    ASSERT_EQ(ports.messages.size(), 1);
    EXPECT_TRUE(ports.messages[0].startsWith(
        QStringLiteral("Not enough disk space to unzip zeros.zip: its log files need 8 MB, ")))
        << ports.messages[0].toStdString();
    // The check comes before any member is written, so no file is left behind.
    EXPECT_TRUE(o.extracted.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/zeros/L/R1/Pump A.txt")));
}

TEST_F(OpenFixture, DiskFillingDuringUnzippingStopsBeforeTheNextMember)
{
    const QString src = dir.path() + QStringLiteral("/src");
    for (int r = 1; r <= 2; ++r)
        writeFile(src, QStringLiteral("L/R%1/Pump A.txt").arg(r), QByteArray(5 << 20, '\0'));
    const QString zip = dir.path() + QStringLiteral("/two.zip");
    zipWithTool(src, zip, {QStringLiteral("L/R1/Pump A.txt"), QStringLiteral("L/R2/Pump A.txt")});
    known = KnownLogFiles(false);
    const auto available = static_cast<std::uint64_t>(QStorageInfo(dir.path()).bytesAvailable());
    UnzipLimits limits;
    // The reserve leaves room for both 5 MiB members plus 512 MiB. A 1 GiB file written afterwards
    // uses up more than that spare room.
    limits.keepFreeBytes = available - (10u << 20) - (512u << 20); // room for both, with 512 MB to spare
    // Meanwhile another program takes 1 GiB of the disk.
    const QString hog = dir.path() + QStringLiteral("/hog");
    ReportingHost filling;
    // Fires once two reports are in; the expected result places that after R1 and before R2.
    filling.meanwhile = [&] {
        const int fd = ::open(QFile::encodeName(hog).constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        // posix_fallocate reserves real blocks, so the free space drops at once, not when data is
        // written.
        ASSERT_EQ(::posix_fallocate(fd, 0, off_t{1} << 30), 0);
        ::close(fd);
    };
    DataSetOpener o(OpenContext{tree, mru, known, false, temp, ports, filling, false, limits});
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(o.extracted, strings({"L/R1/Pump A.txt"}));
    ASSERT_EQ(ports.messages.size(), 1);
    EXPECT_TRUE(ports.messages[0].startsWith(
        QStringLiteral("Not enough disk space to unzip L/R2/Pump A.txt (5 MB) from two.zip: ")))
        << ports.messages[0].toStdString();
    EXPECT_TRUE(ports.messages[0].endsWith(QStringLiteral("must stay free. Unzipping stopped.")));
    // The member written before the disk filled is kept and listed.
    EXPECT_EQ(runsOf(QStringLiteral("L")), strings({"R1"}));
}

} // namespace
