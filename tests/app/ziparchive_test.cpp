/*
 * Checks ZipArchive against real archives made by the zip tool or Python's zipfile. Members
 * extract under a base folder and replace earlier files, while non-archives give no handle at all.
 * Encrypted, damaged, unsupported, unwritable or traversal-named members give a code other than
 * Ok. Damaged cases come in pairs: a good archive and a later one whose changed copy of a member
 * has broken data or a broken checksum. This shows a failed extraction leaves the earlier file, or
 * no file, behind. A file-size limit on the process makes writing fail as on a full disk.
 */
#include "app/ziparchive.h"
#include "ziptools.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <map>

#include <sys/resource.h>

using namespace runscope;
using namespace runscope::test;

namespace {

QByteArray logText(int lines)
{
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text += "13:00:" + QByteArray::number(i % 60).rightJustified(2, '0') + ".250\t" + QByteArray::number(i * 7) +
                "\r\n";
    return text;
}

// Linear search by exact name; -1 when no member has it.
int indexOf(const ZipArchive &a, const QString &name)
{
    for (int i = 0; i < a.entryCount(); ++i)
        if (a.entry(i).name == name)
            return i;
    return -1;
}

// Changes the checksum a member is stored with, in its local header and in the central
// directory alike, and leaves its compressed data intact.
void breakMemberChecksum(const QString &zipPath, const QString &memberName)
{
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const QByteArray name = memberName.toLatin1();
    // Reads a little-endian 16-bit field, as ZIP headers store them.
    auto u16 = [&bytes](qsizetype at) {
        return static_cast<qsizetype>(static_cast<uchar>(bytes[at]) | static_cast<uchar>(bytes[at + 1]) << 8);
    };
    int changed = 0;
    // signature, offset of the name length, of the name, of the checksum
    const struct {
        const char *signature;
        qsizetype nameLength, name, crc;
    } headers[] = {{"PK\x03\x04", 26, 30, 14}, {"PK\x01\x02", 28, 46, 16}};
    for (const auto &h : headers) {
        // Visits every occurrence of the signature, stepping past its 4 bytes; only the name
        // comparison rules out matches that are not this member's headers.
        for (qsizetype at = bytes.indexOf(h.signature); at >= 0; at = bytes.indexOf(h.signature, at + 4)) {
            if (at + h.name > bytes.size() || bytes.mid(at + h.name, u16(at + h.nameLength)) != name)
                continue;
            // The same bit flip in both headers keeps them agreeing with each other, so only the
            // comparison with the decompressed data can fail.
            bytes[at + h.crc] = static_cast<char>(bytes[at + h.crc] ^ 0x5A);
            ++changed;
        }
    }
    // Exactly one local and one central header must name the member. Being an ASSERT in a void
    // helper, a failure returns from here and the archive is left unwritten.
    ASSERT_EQ(changed, 2) << memberName.toStdString();
    f.seek(0);
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The files in a folder, hidden ones included, with their sizes: "name size, ...".
std::string filesIn(const QString &folder)
{
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &f : entries)
        files << f.fileName() + QLatin1Char(' ') + QString::number(f.size());
    return files.join(QStringLiteral(", ")).toStdString();
}

// Ways a member's data can be damaged, each on an archive the `zip` tool made.
struct Damage {
    const char *what;
    int lines; // of the member's text
    // Extra arguments for the zip tool; "-0" stores the member uncompressed.
    QStringList zipOptions;
    bool checksumOnly; // the data stay intact, only the stored checksum is wrong
};

// Every case runs through both damaged-member tests. The 60000-line member puts the overwritten
// bytes, a third into its compressed data, much farther in than the 4000-line one.
const Damage kDamages[] = {
    {"corrupt deflate data", 4000, {}, false},
    {"corrupt deflate data after the first quarter megabyte", 60000, {}, false},
    {"stored data changed (checksum mismatch)", 300, {QStringLiteral("-0")}, false},
    {"intact deflate data, wrong checksum", 4000, {}, true},
};

// A good archive, and a later one whose copy of the member (changed meanwhile) is damaged.
struct DamagedArchive {
    QTemporaryDir dir;
    QByteArray pumpA;
    QByteArray pressure = logText(30);
    QString good, bad;

    // Archives both members as good.zip, rewrites Pump A with 10 more lines and archives again as
    // bad.zip. Whatever the damaged copy might leave behind therefore differs from the good copy
    // in size or content.
    explicit DamagedArchive(const Damage &d) : pumpA(logText(d.lines))
    {
        const QString src = dir.path() + QStringLiteral("/src");
        writeFile(src, QStringLiteral("x/Pump A.txt"), pumpA);
        writeFile(src, QStringLiteral("x/pressureALog.txt"), pressure);
        good = dir.path() + QStringLiteral("/good.zip");
        zipWithTool(src, good, {QStringLiteral("x")}, d.zipOptions);
        writeFile(src, QStringLiteral("x/Pump A.txt"), logText(d.lines + 10));
        bad = dir.path() + QStringLiteral("/bad.zip");
        zipWithTool(src, bad, {QStringLiteral("x")}, d.zipOptions);
        if (d.checksumOnly)
            breakMemberChecksum(bad, QStringLiteral("x/Pump A.txt"));
        else
            corruptMemberData(bad, QStringLiteral("x/Pump A.txt"));
    }
};

// Extracts every member into `folder`; the result code by member name.
std::map<QString, std::uint32_t> extractAll(const QString &zip, const QString &folder)
{
    std::map<QString, std::uint32_t> codes;
    auto a = ZipArchive::open(zip);
    // A failed open gives an empty map, which no expected map in these tests equals.
    if (!a)
        return codes;
    a->setBaseFolder(folder);
    // Directory entries, whose names end in '/', are skipped; each file member is extracted to its
    // own name below `folder`.
    for (int i = 0; i < a->entryCount(); ++i)
        if (!a->entry(i).name.endsWith(QLatin1Char('/')))
            codes[a->entry(i).name] = a->extract(i, a->entry(i).name);
    return codes;
}

TEST(ZipArchive, ExtractsMembersOfAToolMadeArchive)
{
    QTemporaryDir src, out;
    const QByteArray pumpA = logText(500);
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/Pump A.txt"), pumpA);
    writeFile(src.path(), QStringLiteral("LogFiles/Run1/empty.txt"), QByteArray());
    const QString zip = out.path() + QStringLiteral("/runs.zip");
    // The archive holds the LogFiles/Run1 folder with a 500-line log and an empty file.
    zipWithTool(src.path(), zip, {QStringLiteral("LogFiles")});

    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->setBaseFolder(out.path() + QStringLiteral("/t")), ZipResult::Ok);
    const int i = indexOf(*a, QStringLiteral("LogFiles/Run1/Pump A.txt"));
    ASSERT_GE(i, 0);
    // The entry's size is the uncompressed size, equal to the bytes written.
    EXPECT_EQ(a->entry(i).size, static_cast<std::uint64_t>(pumpA.size()));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::Ok);
    EXPECT_EQ(readFile(out.path() + QStringLiteral("/t/LogFiles/Run1/Pump A.txt")), pumpA);
    // an existing file is replaced
    writeFile(out.path(), QStringLiteral("t/LogFiles/Run1/Pump A.txt"), "stale and longer than nothing");
    // Extracting again over the stale file must give the member's bytes exactly, with no tail of
    // the longer stale text.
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
    // entryCountOf counts a null handle as zero entries.
    EXPECT_EQ(entryCountOf(nullptr), 0);
}

TEST(ZipArchive, EncryptedMemberNeedsAPassword)
{
    QTemporaryDir src, out;
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(50));
    const QString zip = out.path() + QStringLiteral("/secret.zip");
    // "-P pw" makes the zip tool encrypt the member, so extraction without a password reports
    // NeedsPassword.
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
    // Only compressed bytes are overwritten and the headers stay readable, so open succeeds and
    // only extraction fails.
    corruptMemberData(zip, QStringLiteral("x/Pump A.txt"));
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path());
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    EXPECT_EQ(a->extract(i, a->entry(i).name), ZipResult::CorruptData);
}

TEST(ZipArchive, DamagedMemberLeavesTheEarlierCopyAsItWas)
{
    for (const Damage &d : kDamages) {
        SCOPED_TRACE(d.what);
        DamagedArchive archive(d);
        const QString t = archive.dir.path() + QStringLiteral("/t");
        const std::map<QString, std::uint32_t> allOk{{QStringLiteral("x/Pump A.txt"), ZipResult::Ok},
                                                     {QStringLiteral("x/pressureALog.txt"), ZipResult::Ok}};
        // The good archive lays down the earlier copy; unless it extracts fully, the rest of the
        // case proves nothing.
        ASSERT_EQ(extractAll(archive.good, t), allOk);
        const std::map<QString, std::uint32_t> pumpACorrupt{{QStringLiteral("x/Pump A.txt"), ZipResult::CorruptData},
                                                            {QStringLiteral("x/pressureALog.txt"), ZipResult::Ok}};
        // The listing with sizes is taken first, so a left-over extra file or a truncated member
        // would show as a difference.
        const std::string before = filesIn(t + QStringLiteral("/x"));
        // The undamaged pressure member still extracts Ok beside the corrupt one.
        EXPECT_EQ(extractAll(archive.bad, t), pumpACorrupt);
        EXPECT_EQ(filesIn(t + QStringLiteral("/x")), before);
        // EXPECT_TRUE on == reports a failure without printing the byte contents.
        EXPECT_TRUE(readFile(t + QStringLiteral("/x/Pump A.txt")) == archive.pumpA);
    }
}

TEST(ZipArchive, DamagedMemberExtractedForTheFirstTimeLeavesNoFile)
{
    // A part of a log reads like a whole, shorter log: the run's other members list it.
    for (const Damage &d : kDamages) {
        SCOPED_TRACE(d.what);
        DamagedArchive archive(d);
        const QString t = archive.dir.path() + QStringLiteral("/t");
        EXPECT_EQ(extractAll(archive.bad, t)[QStringLiteral("x/Pump A.txt")], ZipResult::CorruptData);
        // Only the pressure log may remain; its 30 lines come to 523 bytes.
        EXPECT_EQ(filesIn(t + QStringLiteral("/x")), "pressureALog.txt " + std::to_string(archive.pressure.size()));
    }
}

TEST(ZipArchive, StoredDataWithAWrongChecksumIsCorrupt)
{
    QTemporaryDir out;
    const QString zip = out.path() + QStringLiteral("/stored.zip");
    // Python writes the member uncompressed, so corruption changes raw bytes and only the checksum
    // can reveal it.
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
    // A bzip2 member must give an error other than CorruptData and leave no file.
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

// Files this process writes may grow to `bytes` at most while it lives; writing beyond
// fails as on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit is set, so a write past the limit fails with an error
    // instead of ending the process; the previous handler is kept for the destructor.
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        // Only the soft limit changes; the hard limit stays, and isSet reports whether setrlimit
        // accepted the new value.
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        // Both the limit and the handler belong to the whole process, so both are put back when
        // the object goes.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    void (*m_signal)(int);
    rlimit m_old{};
    bool m_set = false;
};

TEST(ZipArchive, WriteFailureGives1024AndKeepsTheEarlierCopy)
{
    QTemporaryDir src, out;
    // 2000 lines make a 38411-byte member, far past the 4096-byte limit; the 83-byte earlier copy
    // is written before the limit exists.
    writeFile(src.path(), QStringLiteral("x/Pump A.txt"), logText(2000));
    const QString zip = out.path() + QStringLiteral("/w.zip");
    zipWithTool(src.path(), zip, {QStringLiteral("x")});
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    const QString t = out.path() + QStringLiteral("/t");
    a->setBaseFolder(t);
    const int i = indexOf(*a, QStringLiteral("x/Pump A.txt"));
    const QByteArray earlier = logText(5);
    writeFile(t, QStringLiteral("x/Pump A.txt"), earlier);
    std::uint32_t code = 0;
    {
        // The limit holds only for the extraction and is lifted at the end of the block, before
        // the files are read back.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.isSet());
        code = a->extract(i, a->entry(i).name);
    }
    EXPECT_EQ(code, ZipResult::WriteFailed);
    // Afterwards the folder holds just the 83-byte earlier file, so nothing partly written remains
    // beside it.
    EXPECT_EQ(filesIn(t + QStringLiteral("/x")), "Pump A.txt " + std::to_string(earlier.size()));
    EXPECT_EQ(readFile(t + QStringLiteral("/x/Pump A.txt")), earlier);
}

TEST(ZipArchive, UnsafeNamesAreRecognisedWithEitherSeparator)
{
    // Both '/' and '\\' count as separators; parent steps, leading separators and drive prefixes
    // make a name unsafe.
    for (const char *n : {"../x/Pump A.txt", "/x/Pump A.txt", "\\x\\Pump A.txt", "C:/x/Pump A.txt", "c:Pump A.txt",
                          "x\\..\\..\\Pump A.txt", "x/../../Pump A.txt", ".."})
        EXPECT_TRUE(IsUnsafeMemberName(QString::fromLatin1(n))) << n;
    // ".." counts only as a whole path part; names merely containing two dots, and directory
    // entries, are accepted.
    for (const char *n : {"x/Pump A.txt", "x/..Pump A.txt", "x/a..b/Pump A.txt", "LogFiles/Run1/"})
        EXPECT_FALSE(IsUnsafeMemberName(QString::fromLatin1(n))) << n;
}

TEST(ZipArchive, ExtractRefusesATraversalNameItself)
{
    QTemporaryDir out;
    const QString zip = out.path() + QStringLiteral("/evil.zip");
    // zipWithPython keeps the "../" prefix exactly as given.
    zipWithPython(zip, {{QStringLiteral("../evil/Pump A.txt"), "data\r\n"}});
    auto a = ZipArchive::open(zip);
    ASSERT_TRUE(a);
    a->setBaseFolder(out.path() + QStringLiteral("/t"));
    EXPECT_EQ(a->entry(0).name, QStringLiteral("../evil/Pump A.txt"));
    // extract gets the stored name itself, so the refusal must come from extract; nothing may land
    // one level above the base folder.
    EXPECT_NE(a->extract(0, a->entry(0).name), ZipResult::Ok);
    EXPECT_FALSE(QFileInfo::exists(out.path() + QStringLiteral("/evil/Pump A.txt")));
}

} // namespace
