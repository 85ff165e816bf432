// Pinned labels kept per run in the user's data folder: back after a restart, found again
// from a copy of the run extracted elsewhere, and a damaged file set aside and reported.
#include "report/annotationstore.h"
#include "report/runidentity.h"
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

QString makeRun(const QString &folder)
{
    QByteArray pump;
    for (int s = 0; s < 200000; ++s) // past the hashed edges of the file
        pump += "10:00:00.000\t" + QByteArray::number(s) + "\r\n";
    writeFile(folder, "Pump A.txt", pump);
    writeFile(folder, "commandLog.txt", "2026-12-13 10:00:00.000\tStarting job 'Gradient' of M\r\n");
    return folder;
}

const std::vector<PinnedLabel> kLabels{{0, 120, 250.5, "pressure drop <here>", true},
                                       {3, 600, 12.25, "Area 0 start : 20.00", false}};

void expectSame(const std::vector<PinnedLabel> &a, const std::vector<PinnedLabel> &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].channel, b[i].channel);
        EXPECT_EQ(a[i].seconds, b[i].seconds);
        EXPECT_EQ(a[i].value, b[i].value);
        EXPECT_EQ(a[i].text, b[i].text);
        EXPECT_EQ(a[i].above, b[i].above);
    }
}

} // namespace

TEST(AnnotationStore, LabelsComeBackAfterARestartAndFromAnotherExtraction)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/userdata/annotations";
    const QString first = makeRun(dir.path() + "/temp/copy-1/DemoRuns.zip/LogFiles/Run1");
    ASSERT_TRUE(AnnotationStore(data).save(identifyRun("DemoRuns.zip", "LogFiles/Run1", first), kLabels));

    // A new program (a new store object) reading the same run.
    expectSame(AnnotationStore(data).load(identifyRun("DemoRuns.zip", "LogFiles/Run1", first)).labels, kLabels);

    // The archive unzipped again into another copy's folder: the same run.
    const QString second = dir.path() + "/temp/copy-7/DemoRuns.zip/LogFiles/Run1";
    ASSERT_TRUE(QDir().mkpath(second));
    for (const QString &name : QDir(first).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(first + "/" + name, second + "/" + name));
    const AnnotationStore::Loaded again =
        AnnotationStore(data).load(identifyRun("DemoRuns.zip", "LogFiles/Run1", second));
    EXPECT_TRUE(again.problem.isEmpty());
    expectSame(again.labels, kLabels);

    // Another run of the same name, or the same files under another run name: not this run's.
    QFile log(second + "/commandLog.txt");
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write("2026-12-13 10:05:00.000\tEnded job 'Gradient'\r\n");
    log.close();
    EXPECT_TRUE(AnnotationStore(data).load(identifyRun("DemoRuns.zip", "LogFiles/Run1", second)).labels.empty());
    EXPECT_TRUE(AnnotationStore(data).load(identifyRun("DemoRuns.zip", "LogFiles/Run2", first)).labels.empty());

    // "Clear Annotations": no labels, no file.
    const RunIdentity run = identifyRun("DemoRuns.zip", "LogFiles/Run1", first);
    ASSERT_TRUE(AnnotationStore(data).save(run, {}));
    EXPECT_FALSE(QFile::exists(AnnotationStore(data).pathOf(run)));
    EXPECT_TRUE(AnnotationStore(data).load(run).labels.empty());
}

TEST(AnnotationStore, DamagedFileIsSetAsideAndReported)
{
    QTemporaryDir dir;
    const QString data = dir.path() + "/annotations";
    const QString folder = makeRun(dir.path() + "/Run1");
    const RunIdentity run = identifyRun("Runs", "Run1", folder);
    const AnnotationStore store(data);
    for (const QByteArray &damage :
         {QByteArray("{\"labels\": [ {\"channel\": 0, "), QByteArray("[1, 2, 3]"), QByteArray("\xff\xfe garbage")}) {
        ASSERT_TRUE(store.save(run, kLabels));
        writeFile(data, run.key() + ".json", damage);
        const AnnotationStore::Loaded loaded = store.load(run);
        EXPECT_TRUE(loaded.labels.empty());
        EXPECT_TRUE(loaded.problem.startsWith("The saved annotations of this run could not be read"))
            << damage.constData();
        EXPECT_FALSE(QFile::exists(store.pathOf(run)));
        // Kept beside it for a person to look at.
        EXPECT_FALSE(QDir(data).entryList({run.key() + ".json.damaged-*"}).isEmpty());
        // The next save and load work as before.
        ASSERT_TRUE(store.save(run, kLabels));
        expectSame(store.load(run).labels, kLabels);
        for (const QString &aside : QDir(data).entryList({run.key() + ".json.damaged-*"}))
            QFile::remove(data + "/" + aside);
    }
}

// A run extracted by opening an archive is the archive's name and its path inside it, in
// whichever folder it was extracted to; a run opened from a folder is its parent's name and
// its own.
TEST(RunIdentity, ArchiveRunsAreKnownByTheArchiveAndFolderRunsByTheirParent)
{
    QTemporaryDir temp;
    for (const QString extracted : {"session1/DemoRuns", "session2/DemoRuns-2"}) {
        const QString base = temp.filePath(extracted);
        writeFile(base, ".archive", QFile::encodeName("/home/support/tickets/DemoRuns.zip"));
        const QString run = makeRun(base + "/cust9123/methodLog/Run1");
        const RunSource source = runSourceOf(run);
        EXPECT_EQ(source.source, "DemoRuns.zip") << extracted.toStdString();
        EXPECT_EQ(source.run, "cust9123/methodLog/Run1") << extracted.toStdString();
    }
    EXPECT_EQ(identifyRunFolder(temp.filePath("session1/DemoRuns/cust9123/methodLog/Run1")).key(),
              identifyRunFolder(temp.filePath("session2/DemoRuns-2/cust9123/methodLog/Run1")).key());

    const QString plain = makeRun(temp.filePath("mine/LogFiles/Run1"));
    const RunSource source = runSourceOf(plain);
    EXPECT_EQ(source.source, "LogFiles");
    EXPECT_EQ(source.run, "Run1");
}
