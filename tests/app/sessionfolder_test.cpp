// Two running copies of the program share the "temp" folder: each keeps a folder of its
// own. The other copy is a real process (sessionholder) holding its folder as the program does.
#include "app/sessionfolder.h"

#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Starts the other copy and returns the folder it holds.
QString startOtherCopy(QProcess &copy, const QString &base)
{
    copy.start(QStringLiteral(RUNSCOPE_SESSION_HOLDER), {base});
    if (!copy.waitForStarted(30000) || !copy.waitForReadyRead(30000))
        return {};
    return QString::fromLocal8Bit(copy.readLine()).trimmed();
}

TEST(SessionFolder, ClosingOneCopyLeavesTheOtherCopysFiles)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/temp");
    QProcess other;
    const QString theirs = startOtherCopy(other, base);
    ASSERT_FALSE(theirs.isEmpty());
    const QString theirRun = writeFile(theirs, QStringLiteral("runs/LogFiles/Run1/Pump A.txt"), "theirs\r\n");
    const QString shared = writeFile(base, QStringLiteral("vireolc-batch.xsl"), "<xsl/>"); // beside the folders
    {
        const SessionFolder mine(base);
        ASSERT_FALSE(mine.path().isEmpty());
        EXPECT_NE(mine.path(), theirs);
        EXPECT_TRUE(mine.path().startsWith(base + QLatin1Char('/')));
        writeFile(mine.path(), QStringLiteral("runs/LogFiles/Run1/Pump A.txt"), "mine\r\n");
        EXPECT_EQ(readFile(theirRun), QByteArray("theirs\r\n")); // starting did not touch theirs
    }
    // this copy closed: its folder went, theirs stays whole
    EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QFileInfo(theirs).fileName()});
    EXPECT_EQ(readFile(theirRun), QByteArray("theirs\r\n"));
    EXPECT_TRUE(QFileInfo::exists(shared)); // the other copy may use it

    other.closeWriteChannel(); // the other copy closes as well: nothing is left
    ASSERT_TRUE(other.waitForFinished(30000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(base));
}

TEST(SessionFolder, FolderOfACopyThatWasKilledGoesWhenTheNextCopyStarts)
{
    QTemporaryDir dir;
    const QString base = dir.path() + QStringLiteral("/temp");
    const QString older = writeFile(base, QStringLiteral("LogFiles/R/Pump A.txt"), "older version\r\n");
    QProcess crashed;
    const QString theirs = startOtherCopy(crashed, base);
    ASSERT_FALSE(theirs.isEmpty());
    writeFile(theirs, QStringLiteral("x/Pump A.txt"), "left behind\r\n");
    crashed.kill();
    ASSERT_TRUE(crashed.waitForFinished(30000));
    ASSERT_TRUE(QFileInfo::exists(theirs)); // nobody cleaned up

    {
        const SessionFolder next(base);
        ASSERT_FALSE(next.path().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(theirs));
        EXPECT_FALSE(QFileInfo::exists(theirs + QStringLiteral(".lock")));
        EXPECT_TRUE(QFileInfo::exists(older)); // not known to be free while a copy starts
    }
    EXPECT_FALSE(QFileInfo::exists(base)); // no copy runs any more: all of it went
}

} // namespace
