#include "fakewindows.h"
#include "logfilenames.h"
#include "opendataset.h"
#include "treenavigation.h"
#include "seams.h"
#include "ziparchive.h"
#include "ziptools.h"

#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Records the tree's state and the progress bar; the busy cursor and the status texts go to
// the scripted ports.
class RecordingHost : public OpenHost {
public:
    void SetTreeEnabled(bool enabled) override { log << (enabled ? QStringLiteral("idle") : QStringLiteral("busy")); }
    void SetProgressMax(int max) override { log << QStringLiteral("max %1").arg(max); }
    void SetProgress(int p) override { log << QStringLiteral("progress %1").arg(p); }
    QStringList log;
};

struct OpenFixture : ::testing::Test {
    QTemporaryDir dir;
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
        temp = dir.path() + QStringLiteral("/temp");
        QDir().mkpath(temp);
        tree.setWindowOps(&ops);
    }
    DataSetOpener opener()
    {
        known = KnownLogFiles(modes.expertMode);
        return DataSetOpener(OpenContext{tree, mru, known, modes.expertMode, temp, ports, host});
    }
    QStringList runsOf(const QString &folder)
    {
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
    o.OpenDataSet(first, first);
    EXPECT_EQ(runsOf(QStringLiteral("data")), strings({"R1"}));
    ASSERT_EQ(ops.windows.size(), 1u);
    EXPECT_EQ(ops.windows[0]->loadedFolder, src + QStringLiteral("/R1"));
    EXPECT_EQ(mru.entries(), QStringList{first});
    EXPECT_EQ(ports.status.last(), QStringLiteral("Ready."));
    EXPECT_EQ(host.log.first(), QStringLiteral("busy"));
    EXPECT_EQ(host.log.last(), QStringLiteral("idle"));

    const QString second = src + QStringLiteral("/R1/Pump A.txt");
    o.OpenDataSet(second, second);
    EXPECT_EQ(mru.entries(), QStringList{second}); // same folder: replaced
    EXPECT_EQ(runsOf(QStringLiteral("data")), strings({"R1"}));
    EXPECT_EQ(ops.windows.size(), 1u);
    EXPECT_EQ(model.selected()->text, QStringLiteral("R1"));
}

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
    EXPECT_TRUE(ops.windows.empty());
    QStringList extracted = o.extracted;
    extracted.sort();
    EXPECT_EQ(extracted, strings({"LogFiles/Run1/Pump A.txt", "LogFiles/Run1/commandLog.txt",
                                      "LogFiles/Run2/pressureALog.txt", "LogFiles/Run3/error.log.2"}));
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/LogFiles/Run1/Pump A.txt")));
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/LogFiles/Run1/notes.doc")));
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/LogFiles/Run3/Pump A.txt")));
    EXPECT_EQ(model.findTopLevel(QStringLiteral("LogFiles"))->firstChild()->record<TViewNodeData>()->folder,
              temp + QStringLiteral("/LogFiles/Run1"));
    EXPECT_EQ(ports.status, (QStringList{QStringLiteral("Unzipping file 0 of %1, please wait...").arg(ZipArchive::open(zip)->entryCount()),
                                        QStringLiteral("Ready.")}));
    EXPECT_TRUE(ports.asked.isEmpty());
    EXPECT_EQ(mru.entries(), QStringList{zip});

    // opened again: extracted anew, nothing listed twice
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(runsOf(QStringLiteral("LogFiles")), strings({"Run1", "Run2"}));
}

TEST_F(OpenFixture, UnsafeEncryptedAndCorruptMembers)
{
    const QString zip = dir.path() + QStringLiteral("/mixed.zip");
    QByteArray big;
    for (int i = 0; i < 3000; ++i)
        big += "13:00:00.000\t" + QByteArray::number(i) + "\r\n";
    zipWithPython(zip, {{QStringLiteral("../x/Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("/abs/Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("a\\..\\..\\Pump A.txt"), "evil\r\n"},
                        {QStringLiteral("ok/Good/Pump A.txt"), "13:00:00.000\t1\r\n"},
                        {QStringLiteral("ok/Bad/Pump A.txt"), big},
                        {QStringLiteral("ok/Odd/Pump A.txt"), "1\r\n", QStringLiteral("bzip2")}});
    corruptMemberData(zip, QStringLiteral("ok/Bad/Pump A.txt"));
    auto o = opener();
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(runsOf(QStringLiteral("ok")), strings({"Good"}));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/x/Pump A.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/abs/Pump A.txt")));
    EXPECT_EQ(o.extracted, strings({"ok/Good/Pump A.txt"}));
    // the corrupt member is skipped silently; the unsupported one is reported
    ASSERT_EQ(ports.asked.size(), 1);
    EXPECT_TRUE(ports.asked[0].startsWith(QStringLiteral("Unzip error :")));
    EXPECT_TRUE(ports.asked[0].endsWith(QStringLiteral(" for file: ok/Odd/Pump A.txt")));
}

TEST_F(OpenFixture, EncryptedMemberIsReportedWithCode4096)
{
    const QString src = dir.path() + QStringLiteral("/src");
    writeFile(src, QStringLiteral("x/Pump A.txt"), "13:00:00.000\t1\r\n");
    const QString zip = dir.path() + QStringLiteral("/secret.zip");
    zipWithTool(src, zip, {QStringLiteral("x")}, {QStringLiteral("-P"), QStringLiteral("pw")});
    auto o = opener();
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(ports.asked, strings({"Unzip error :4096 for file: x/Pump A.txt"}));
    EXPECT_TRUE(model.topLevel().empty());
}

TEST_F(OpenFixture, ProgressEveryTwoHundredMembers)
{
    std::vector<PyMember> members;
    for (int i = 0; i < 450; ++i)
        members.push_back({QStringLiteral("r/f%1.doc").arg(i), "x", QStringLiteral("stored")});
    const QString zip = dir.path() + QStringLiteral("/many.zip");
    zipWithPython(zip, members);
    auto o = opener();
    o.OpenDataSet(zip, zip);
    EXPECT_EQ(ports.status, strings({"Unzipping file 0 of 450, please wait...", "Unzipping file 200 of 450, please wait...",
                                        "Unzipping file 400 of 450, please wait...", "Ready."}));
    EXPECT_TRUE(host.log.contains(QStringLiteral("max 450")));
    EXPECT_TRUE(host.log.contains(QStringLiteral("progress 400")));
    EXPECT_EQ(host.log.at(host.log.size() - 2), QStringLiteral("progress 0"));
}

TEST_F(OpenFixture, FileNamedZipThatIsNoArchive)
{
    const QString fake = writeFile(dir.path(), QStringLiteral("fake.zip"), "no archive");
    auto o = opener();
    o.OpenDataSet(fake, fake);
    EXPECT_TRUE(model.topLevel().empty());
    EXPECT_EQ(ports.status, strings({"Ready."}));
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
    EXPECT_TRUE(QFileInfo::exists(temp + QStringLiteral("/L/Run1/Pump A2.txt")));
}

} // namespace
