/*
 * Exercises the settings layer and the helpers around it: the colour profile read and written
 * through SettingsStore, the most-recently-used list and its stored keys, the startup switches and
 * window captions, folder-tree deletion, the temporary folder, and where shipped files are found
 * from the executable's folder. Fixture cases run against an ini file in a fresh temporary folder,
 * so each starts with no stored keys. Values go in either through store.open() or as raw text, and
 * are read back through the functions under test.
 */
#include "app/mrulist.h"
#include "app/profile.h"
#include "app/programfiles.h"
#include "app/settingsstore.h"
#include "app/shellfolders.h"

#include "testfiles.h"

#include "ziptools.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Each test gets its own folder; the store names an ini file that does not exist until something
// writes to it.
struct SettingsFixture : ::testing::Test {
    QTemporaryDir dir;
    SettingsStore store{dir.path() + QStringLiteral("/Runscope2.ini")};
};

TEST_F(SettingsFixture, MissingKeyKeepsTheBuiltInProfile)
{
    // LoadProfile fills p in place and overrides only the keys it finds, so with no file p keeps
    // every default and splitterPosition stays unset.
    ColorProfile p = ColorProfile::Defaults();
    const ProfileLoad loaded = LoadProfile(store, p);
    EXPECT_EQ(loaded.splitterPosition, std::nullopt);
    EXPECT_TRUE(loaded.problems.isEmpty());
    EXPECT_EQ(p.color, ColorProfile::Defaults().color);
    EXPECT_EQ(p.color[0], 255u);
    EXPECT_EQ(p.color[2], 0x3E8FFFu);
    EXPECT_EQ(p.color[15], 0x546490u);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/Runscope2.ini"))); // reading creates nothing
}

TEST_F(SettingsFixture, StoredValuesOverrideTheDefaults)
{
    {
        // The settings object lives only inside this block, so it is gone before LoadProfile reads
        // the same store.
        auto s = store.open();
        // Keys are numbered from 1 while the arrays count from 0: ShowLine3 is shown[2],
        // LineColor2 is color[1], ShowLine1 is shown[0].
        s->setValue(QStringLiteral("ShowLine3"), 1);
        s->setValue(QStringLiteral("ShowLine1"), 0);
        s->setValue(QStringLiteral("LineColor2"), 0x123456);
        s->setValue(QStringLiteral("SplitterPosition"), 320);
    }
    ColorProfile p = ColorProfile::Defaults();
    const ProfileLoad loaded = LoadProfile(store, p);
    EXPECT_EQ(loaded.splitterPosition, std::optional<int>(320));
    EXPECT_TRUE(loaded.problems.isEmpty());
    EXPECT_TRUE(p.shown[2]);
    EXPECT_FALSE(p.shown[0]);
    EXPECT_EQ(p.color[1], 0x123456u);
    // A key that was never written keeps its default.
    EXPECT_EQ(p.color[0], 255u);
}

TEST_F(SettingsFixture, ValuesOfTheWrongTypeKeepTheBuiltInValueAndAreReported)
{
    // Written as a user's editor leaves it: QSettings reads these lines as text.
    writeFile(dir.path(), QStringLiteral("Runscope2.ini"),
              "[General]\nLineColor1=abc\nLineColor2=4660\nShowLine2=\nShowLine3=1\nLineColor16=1, 2\n"
              "SplitterPosition=wide\n");
    // A key that fails to convert keeps its default and adds one message, in key order. An empty
    // value ("ShowLine2=") and "1, 2" (read as a list) both count as the wrong type, while the
    // text "4660" still converts.
    ColorProfile p = ColorProfile::Defaults();
    const ProfileLoad loaded = LoadProfile(store, p);
    EXPECT_EQ(loaded.problems,
              strings({"Invalid data type for 'LineColor1'", "Invalid data type for 'ShowLine2'",
                       "Invalid data type for 'LineColor16'", "Invalid data type for 'SplitterPosition'"}));
    EXPECT_EQ(loaded.splitterPosition, std::nullopt);
    // Only the two keys that converted, LineColor2 and ShowLine3, differ from the defaults.
    ColorProfile expected = ColorProfile::Defaults();
    expected.color[1] = 4660;
    expected.shown[2] = true;
    EXPECT_EQ(p.color, expected.color);
    EXPECT_EQ(p.shown, expected.shown);
}

TEST_F(SettingsFixture, SavedProfileWritesAllSixteenChannels)
{
    // SaveDefaultProfile writes the given colours and flags into p as well as into the store. The
    // zero-initialised arrays mean every other channel is saved with colour 0 and hidden.
    ColorProfile p = ColorProfile::Defaults();
    std::array<std::uint32_t, 16> colors{};
    std::array<bool, 16> shown{};
    colors[0] = 0x00FF00;
    shown[2] = true;
    SaveDefaultProfile(store, colors, shown, p);
    EXPECT_EQ(p.color[0], 0x00FF00u);
    EXPECT_TRUE(p.shown[2]);
    EXPECT_FALSE(p.shown[0]);
    auto s = store.open();
    EXPECT_EQ(s->value(QStringLiteral("LineColor1")).toInt(), 0x00FF00);
    // Channel 7 was never set, yet its keys hold 0, so untouched channels are written out rather
    // than left out.
    EXPECT_EQ(s->value(QStringLiteral("LineColor7")).toInt(), 0);
    EXPECT_EQ(s->value(QStringLiteral("ShowLine7")).toInt(), 0);
    EXPECT_EQ(s->value(QStringLiteral("ShowLine3")).toInt(), 1);
    // Loading into fresh defaults gives back exactly what was saved, which only holds if all
    // sixteen pairs of keys were written.
    ColorProfile again = ColorProfile::Defaults();
    LoadProfile(store, again);
    EXPECT_EQ(again.color, p.color);
    EXPECT_EQ(again.shown, p.shown);
}

TEST(MruList, OneEntryPerFolderNewestFirstAtMostEight)
{
    MruList mru;
    // Nine different folders: the oldest, R1, is pushed out at eight.
    for (int i = 1; i <= 9; ++i)
        mru.Add(QStringLiteral("/data/R%1/Pump A.txt").arg(i));
    ASSERT_EQ(mru.entries().size(), 8);
    EXPECT_EQ(mru.entries().first(), QStringLiteral("/data/R9/Pump A.txt"));
    EXPECT_EQ(mru.entries().last(), QStringLiteral("/data/R2/Pump A.txt"));
    // R5's folder is already listed under another file name, so that entry is replaced by the new
    // one at the front and the size stays 8.
    mru.Add(QStringLiteral("/data/R5/commandLog.txt"));
    EXPECT_EQ(mru.entries().first(), QStringLiteral("/data/R5/commandLog.txt"));
    EXPECT_EQ(mru.entries().size(), 8);
    EXPECT_FALSE(mru.entries().contains(QStringLiteral("/data/R5/Pump A.txt")));
    // folders compare case-sensitively
    mru.Add(QStringLiteral("/data/r5/x.zip"));
    EXPECT_TRUE(mru.entries().contains(QStringLiteral("/data/R5/commandLog.txt")));
}

TEST(MruList, RemoteEntries)
{
    // The "Remote:" prefix is matched case-sensitively and needs something after it.
    EXPECT_TRUE(MruList::IsRemote(QStringLiteral("Remote:cust/1234/a.zip")));
    EXPECT_FALSE(MruList::IsRemote(QStringLiteral("Remote:")));
    EXPECT_FALSE(MruList::IsRemote(QStringLiteral("remote:cust/a.zip")));
    MruList mru;
    mru.Add(QStringLiteral("Remote:cust/1/a.zip"));
    mru.Add(QStringLiteral("Remote:cust/1/b.zip")); // same folder, but remote entries compare whole
    mru.Add(QStringLiteral("Remote:cust/1/a.zip"));
    // Adding a.zip again moves it to the front without a duplicate, and b.zip is not merged with
    // it even though it shares the folder.
    EXPECT_EQ(mru.entries(), strings({"Remote:cust/1/a.zip", "Remote:cust/1/b.zip"}));
}

TEST_F(SettingsFixture, ListSurvivesSaveAndLoadAndDropsRemoteOutsideExpertMode)
{
    MruList mru;
    for (int i = 1; i <= 9; ++i)
        mru.Add(QStringLiteral("/data/R%1/Pump A.txt").arg(i));
    mru.Add(QStringLiteral("Remote:cust/1/a.zip"));
    // Ten adds leave eight entries, newest first: the remote one, then R9 down to R3. MRU1 is the
    // newest, and nothing is stored past MRU8.
    mru.SaveMruList(store);
    {
        auto s = store.open();
        EXPECT_EQ(s->value(QStringLiteral("MRU1")).toString(), QStringLiteral("Remote:cust/1/a.zip"));
        EXPECT_EQ(s->value(QStringLiteral("MRU8")).toString(), QStringLiteral("/data/R3/Pump A.txt"));
        EXPECT_FALSE(s->contains(QStringLiteral("MRU9")));
    }
    MruList expert;
    // true is expert mode, in which the remote entry is kept.
    expert.LoadMruList(store, true);
    EXPECT_EQ(expert.entries(), mru.entries());
    MruList plain;
    // Outside expert mode the remote entry is dropped on load, leaving seven entries with the
    // newest local one first.
    plain.LoadMruList(store, false);
    EXPECT_EQ(plain.entries().size(), 7);
    EXPECT_EQ(plain.entries().first(), QStringLiteral("/data/R9/Pump A.txt"));
    plain.SaveMruList(store);
    // Saving the shorter list also removes the stale MRU8 key instead of leaving it behind.
    EXPECT_FALSE(store.open()->contains(QStringLiteral("MRU8")));
}

TEST(StartupModes, SwitchesAndCaptions)
{
    struct Case {
        std::initializer_list<const char *> args;
        bool expert, dtf, debug, internal;
        const char *caption;
    };
    // A switch counts only with a leading slash and no value, in any letter case, so
    // "-expertMode", "/expertMode=1" and a file name set nothing. InternalMode also turns on
    // expert and DTF mode, DebugMode turns on all four, and the caption lists internal, expert,
    // then DTF.
    const Case cases[] = {
        {{}, false, false, false, false, "Runscope 2.18"},
        {{"/EXPERTMODE"}, true, false, false, false, "Runscope 2.18 in Expert Mode"},
        {{"/expertmode"}, true, false, false, false, "Runscope 2.18 in Expert Mode"},
        {{"-expertMode", "/expertMode=1", "file.zip"}, false, false, false, false, "Runscope 2.18"},
        {{"/dtfMode"}, false, true, false, false, "Runscope 2.18 in DTF Mode"},
        {{"/dtfMode", "/expertMode"}, true, true, false, false, "Runscope 2.18 in Expert Mode and in DTF Mode"},
        {{"/InternalMode"}, true, true, false, true, "Runscope 2.18 in Internal Mode, in Expert Mode and in DTF Mode"},
        {{"/DebugMode"}, true, true, true, true, "Runscope 2.18 in Internal Mode, in Expert Mode and in DTF Mode"},
    };
    for (const Case &c : cases) {
        const StartupModes m = StartupModes::FromArguments(strings(c.args));
        EXPECT_EQ(m.expertMode, c.expert) << c.caption;
        EXPECT_EQ(m.dtfMode, c.dtf) << c.caption;
        EXPECT_EQ(m.debugMode, c.debug) << c.caption;
        EXPECT_EQ(m.internalMode, c.internal) << c.caption;
        // The caption shows only the first two parts of the four-part version string, followed by
        // the mode text.
        EXPECT_EQ(VerInfo::Caption(QStringLiteral("2.18.1.391"), m.ModeText()), QString::fromLatin1(c.caption));
    }
    EXPECT_EQ(VerInfo::VersionLabel(QStringLiteral("2.18.1.391")), QStringLiteral("Version 2.18.1 build 391"));
    // FileVersion always has four dot-separated parts.
    EXPECT_EQ(VerInfo::FileVersion().count(QLatin1Char('.')), 3);
}

TEST(DeleteFolderTree, RemovesEverythingReadOnlyIncluded)
{
    QTemporaryDir dir;
    const QString temp = dir.path() + QStringLiteral("/temp");
    writeFile(temp, QStringLiteral("a/b/c.txt"), "x");
    writeFile(temp, QStringLiteral(".hidden"), "x");
    const QString ro = writeFile(temp, QStringLiteral("a/readonly.txt"), "x");
    // A read-only file and a folder without write permission would block a plain removal;
    // DeleteFolderTree must still remove the whole tree.
    QFile::setPermissions(ro, QFileDevice::ReadOwner);
    QFile::setPermissions(temp + QStringLiteral("/a/b"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(DeleteFolderTree(temp));
    EXPECT_FALSE(QFileInfo::exists(temp));
}

TEST(TempFolder, IsReusedAndGetsNoStyleSheetCopies)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/prog");
    writeFile(program, QStringLiteral("vireolc-batch.xsl"), "shipped");
    writeFile(program, QStringLiteral("temp/left/over.txt"), "x");
    // A temp folder that already exists is reused as it is, leftovers included.
    const TempFolderSetup setup = PrepareTempFolder(program);
    EXPECT_EQ(setup.tempFolder, program + QStringLiteral("/temp"));
    EXPECT_TRUE(QFileInfo::exists(program + QStringLiteral("/temp/left/over.txt")));
    // Archives are unpacked here: the style sheets are read where they were shipped instead.
    EXPECT_FALSE(QFileInfo::exists(program + QStringLiteral("/temp/vireolc-batch.xsl")));
}

// The shipped files are found from the executable's folder: beside it in a build, in
// share/runscope of an installed tree, wherever that tree was moved.
TEST(ProgramFiles, FoundBesideTheBuildOrInTheInstalledTree)
{
    QTemporaryDir dir;
    const QString build = dir.path() + QStringLiteral("/build/bin");
    writeFile(build, QStringLiteral("vireolc-batch.xsl"), "x");
    writeFile(build, QStringLiteral("demo/DemoRuns.zip"), "PK");
    const QString installed = dir.path() + QStringLiteral("/usr");
    writeFile(installed, QStringLiteral("bin/runscope"), "");
    writeFile(installed, QStringLiteral("share/runscope/demo/DemoRuns.zip"), "PK");
    const QString moved = dir.path() + QStringLiteral("/opt/elsewhere");
    QDir().mkpath(moved);
    QDir().rename(installed, moved + QStringLiteral("/usr"));
    struct Case {
        QString executableFolder;
        bool installed;
        QString data;
    };
    // The layout counts as installed only for a bin folder with share/runscope beside it, found
    // relative to the executable even after the tree was moved. A bin folder with nothing shipped
    // falls back to itself as the data folder.
    const Case cases[] = {
        {build, false, build},
        {moved + QStringLiteral("/usr/bin"), true, moved + QStringLiteral("/usr/share/runscope")},
        {dir.path() + QStringLiteral("/bare/bin"), false, dir.path() + QStringLiteral("/bare/bin")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executableFolder.toStdString());
        EXPECT_EQ(IsInstalledLayout(c.executableFolder), c.installed);
        EXPECT_EQ(ProgramDataFolder(c.executableFolder), c.data);
    }
    EXPECT_EQ(DemoArchivePath(build), build + QStringLiteral("/demo/DemoRuns.zip"));
    EXPECT_EQ(DemoArchivePath(moved + QStringLiteral("/usr/share/runscope")),
              moved + QStringLiteral("/usr/share/runscope/demo/DemoRuns.zip"));
    // With no demo archive under the folder, the path is empty rather than a guessed location.
    EXPECT_TRUE(DemoArchivePath(dir.path() + QStringLiteral("/bare/bin")).isEmpty());
}

TEST(DeleteFolderTree, MissingFolderIsAFailure)
{
    QTemporaryDir dir;
    // A folder that does not exist is reported as a failure, not as nothing left to delete.
    EXPECT_FALSE(DeleteFolderTree(dir.path() + QStringLiteral("/none")));
}

} // namespace
