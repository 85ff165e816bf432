#include "ziparchive.h"
#include "ziptools.h"

#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

QByteArray logText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "13:00:" + QByteArray::number(i % 60).rightJustified(2, '0') + ".250\t" + QByteArray::number(i * 7) + "\r\n";
    return text;
}

int indexOf(const ZipArchive &a, const QString &name)
{
    for (int i = 0; i < a.entryCount(); ++i)
        if (a.entry(i).name == name)
            return i;
    return -1;
}

TEST(ZipArchive, ExtractsMembersOfAToolMadeArchive)
{
    QTemporaryDir src, out;
    const QByteArray pumpA = logText(500);
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/Pump A.txt"), pumpA);
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/empty.txt"), QByteArray());
    const QString zip = out.path() + QStringLiteral("/runs.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("LogFiles")});

    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->setBaseFolder(out.path() + QStringLiteral("/t")), ZipResult::Ok);
    const int i = indexOf(*a, QStringLiteral("LogFiles/Run1/Pump A.txt"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(a->entry(i).size, static_cast<std::uint64_t>(pumpA.size()));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::Ok);
    EXPECT_EQ(readFile(out.path() + QStringLiteral("/t/LogFiles/Run1/Pump A.txt")), pumpA);
    // an existing file is replaced
    writeFile(out.path(), QStringLiteral("t/LogFiles/Run1/Pump A.txt"), "stale and longer than nothing");
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::Ok);
    EXPECT_EQ(readFile(out.path() + QStringLiteral("/t/LogFiles/Run1/Pump A.txt")), pumpA);
    EXPECT_EQ(a->close(), ZipResult::Ok);
}

TEST(ZipArchive, NoArchiveGivesNoHandleAndNoEntries)
{
    QTemporaryDir dir;
    const QString fake = writeFile(dir.path(), QStringLiteral("fake.zip"), "this is not an archive");
    EXPECT_FALSE(ZipArchive::open(fake));
    EXPECT_FALSE(ZipArchive::open(dir.path() + QStringLiteral("/missing.zip")));
    EXPECT_EQ(entryCountOf(nullptr), 0);
}

TEST(ZipArchive, EncryptedMemberNeedsAPassword)
{
    QTemporaryDir src, out;
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(50));
    const QString zip = out.path() + QStringLiteral("/secret.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("x")}, {QStringLiteral("-P"), QStringLiteral("pw")});
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path());
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::NeedsPassword);
}

TEST(ZipArchive, CorruptDeflateDataIsReportedAsCorrupt)
{
    QTemporaryDir src, out;
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(4000));
    const QString zip = out.path() + QStringLiteral("/bad.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("x")});
    corruptMemberData(zip, QStringLiteral("x/Pump A.txt"));
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path());
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::CorruptData);
}

TEST(ZipArchive, StoredDataWithAWrongChecksumIsCorrupt)
{
    QTemporaryDir out;
    const QString zip = out.path() + QStringLiteral("/stored.zip");
    zipWithPython(zip, {{QStringLiteral("x/Pump A.txt"), logText(300), QStringLiteral("stored")}});
    corruptMemberData(zip, QStringLiteral("x/Pump A.txt"));
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path());
    EXPECT_EQ(a->extract(0, a->entry(0).name), ZipResult::CorruptData);
}

TEST(ZipArchive, OtherCompressionMethodIsNotWrittenAsRawBytes)
{
    QTemporaryDir out;
    const QString zip = out.path() + QStringLiteral("/bz.zip");
    zipWithPython(zip, {{QStringLiteral("x/Pump A.txt"), logText(100), QStringLiteral("bzip2")}});
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path());
    const std::uint32_t code = a->extract(0, a->entry(0).name);
    EXPECT_NE(code, ZipResult::Ok);
    EXPECT_NE(code, ZipResult::CorruptData); // the user is told
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/x/Pump A.txt")));
}

TEST(ZipArchive, OutputThatCannotBeCreatedGives512)
{
    QTemporaryDir src, out;
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(10));
    const QString zip = out.path() + QStringLiteral("/r.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("x")});
    // a folder where the file should go
    QDir().mkpath(out.path() + QStringLiteral("/t/x/Pump A.txt"));
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path() + QStringLiteral("/t"));
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::CannotCreate);
}

TEST(ZipArchive, WriteFailureGives1024)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    QTemporaryDir src, out;
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(20));
    const QString zip = out.path() + QStringLiteral("/w.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("x")});
    QDir().mkpath(out.path() + QStringLiteral("/t/x"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), out.path() + QStringLiteral("/t/x/Pump A.txt")));
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path() + QStringLiteral("/t"));
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::WriteFailed);
}

TEST(ZipArchive, UnsafeNamesAreRecognisedWithEitherSeparator)
{
    for (const char *n : {"../x/Pump A.txt", "/x/Pump A.txt", "\\x\\Pump A.txt", "C:/x/Pump A.txt",
                          "c:Pump A.txt", "x\\..\\..\\Pump A.txt", "x/../../Pump A.txt", ".."})
        EXPECT_TRUE(IsUnsafeMemberName(QString::fromLatin1(n))) << n;
    for (const char *n : {"x/Pump A.txt", "x/..Pump A.txt", "x/a..b/Pump A.txt", "LogFiles/Run1/"})
        EXPECT_FALSE(IsUnsafeMemberName(QString::fromLatin1(n))) << n;
}

TEST(ZipArchive, ExtractRefusesATraversalNameItself)
{
    QTemporaryDir out;
    const QString zip = out.path() + QStringLiteral("/evil.zip");
    zipWithPython(zip, {{QStringLiteral("../evil/Pump A.txt"), "data\r\n"}});
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path() + QStringLiteral("/t"));
    EXPECT_EQ(a->entry(0).name, QStringLiteral("../evil/Pump A.txt"));
    EXPECT_NE(a->extract(0, a->entry(0).name), ZipResult::Ok);
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/evil/Pump A.txt")));
}

} // namespace
