/*
 * Reads a source, either a zip archive or a run folder on disk, into in-memory files plus the list
 * of runs it contains, and hashes sources. readArchive walks the zip directory and keeps the
 * wanted log members under "<archive path>/<member>". Folders holding Pump A.txt or
 * pressureALog.txt become runs. readRunFolder loads one folder plus its parent's XML files and
 * derives a content hash over their names, sizes and bytes. hashFile computes the SHA-256 of a
 * whole file on disk.
 */
#include "sourcefiles.h"

#include "app/ziparchive.h"
#include "indexerror.h"
#include "logdata/logfilenames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <openssl/evp.h>

#include <algorithm>
#include <map>
#include <memory>

namespace runscope::index {

namespace {

// A member larger than this is no log of ours (and would not fit a QByteArray).
constexpr unsigned long long kLargestMember = 1ull << 31;

// Either file marks the folder holding it as a run folder, ignoring case.
bool namesRun(const QString &fileName)
{
    return fileName.compare(QLatin1String("Pump A.txt"), Qt::CaseInsensitive) == 0 ||
           fileName.compare(QLatin1String("pressureALog.txt"), Qt::CaseInsensitive) == 0;
}

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // A path without a slash has no parent, so members at the archive's top give "".
    return slash < 0 ? QString() : path.left(slash);
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

class ZipFile {
public:
    // unzOpen64 yields null for a missing or unreadable file; get() lets the caller test for that,
    // and the destructor closes only what was opened.
    explicit ZipFile(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~ZipFile()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    ZipFile(const ZipFile &) = delete;
    ZipFile &operator=(const ZipFile &) = delete;
    unzFile get() const { return m_zip; }

private:
    unzFile m_zip;
};

QByteArray readMember(unzFile zip, const QString &name, unsigned long long size)
{
    auto damaged = [&] { return IndexError(QStringLiteral("Damaged archive member: ") + name); };
    // Checked before the QByteArray is sized, since the announced size sets the allocation.
    if (size > kLargestMember)
        throw IndexError(QStringLiteral("Archive member too large: ") + name);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        throw damaged();
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype filled = 0;
    char spare[1];
    for (;;) {
        // One byte more than announced is room to notice a member that is longer than it says.
        char *at = filled < bytes.size() ? bytes.data() + filled : spare;
        // Each read asks for at most 1 MiB.
        const unsigned room =
            filled < bytes.size() ? static_cast<unsigned>(std::min<qsizetype>(bytes.size() - filled, 1 << 20)) : 1u;
        const int n = unzReadCurrentFile(zip, at, room);
        if (n < 0 || (n > 0 && at == spare)) {
            unzCloseCurrentFile(zip);
            throw damaged();
        }
        if (n == 0)
            break;
        // After the loop, filled must equal the announced size, so a member shorter than announced
        // is damaged too.
        filled += n;
    }
    // Closing checks the member's CRC.
    if (unzCloseCurrentFile(zip) != UNZ_OK || filled != bytes.size())
        throw damaged();
    return bytes;
}

} // namespace

void hashFile(const QString &path, QString &hash, long long &size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IndexError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    // OpenSSL's SHA-256 uses the processor's SHA instructions: hashing an archive then costs
    // a small share of inflating it (Qt's own is several times slower).
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> sha(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!sha || EVP_DigestInit_ex(sha.get(), EVP_sha256(), nullptr) != 1)
        throw IndexError(QStringLiteral("Cannot hash file \"%1\"").arg(path));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            throw IndexError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        // The file is fed in 1 MiB chunks, so a large archive is never held whole in memory.
        EVP_DigestUpdate(sha.get(), chunk.constData(), static_cast<std::size_t>(n));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(sha.get(), digest, &length);
    hash = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), length).toHex());
    // The size is taken from the open file after reading.
    size = file.size();
}

SourceContent readArchive(const QString &path)
{
    SourceContent content;
    ZipFile zip(path);
    if (!zip.get())
        throw IndexError(QStringLiteral("Not a readable zip archive: ") + path);

    content.files = std::make_shared<MemoryRunFiles>();
    std::vector<QString> runFolders;
    int rc = unzGoToFirstFile(zip.get());
    for (; rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        unz_file_info64 info{};
        char name[4096];
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw IndexError(QStringLiteral("Damaged archive directory: ") + path);
        // Stored names are taken as UTF-8 when flagged so, else as 8-bit text.
        const QString stored = (info.flag & (1u << 11)) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        // A member stored as a folder ends in a slash and so has an empty file name, which the
        // test below skips.
        const QString fileName = fileNameOf(stored);
        // The members the program would take from the archive, error logs included.
        if (fileName.isEmpty() || info.uncompressed_size == 0 || IsUnsafeMemberName(stored) ||
            !IsWantedLogFile(fileName, true))
            continue;
        // Bit 0 is the zip encryption flag, as bit 11 above is the UTF-8 name flag.
        if (info.flag & 1u)
            throw IndexError(QStringLiteral("Archive member needs a password: ") + stored);
        content.files->add(path + QLatin1Char('/') + stored, readMember(zip.get(), stored, info.uncompressed_size));
        if (namesRun(fileName)) {
            const QString folder = parentOf(stored);
            // A folder with several marker files is listed only once.
            if (std::find(runFolders.begin(), runFolders.end(), folder) == runFolders.end())
                runFolders.push_back(folder);
        }
    }
    // Any result other than the end-of-list code means the directory walk stopped on an error.
    if (rc != UNZ_END_OF_LIST_OF_FILE)
        throw IndexError(QStringLiteral("Damaged archive directory: ") + path);
    std::sort(runFolders.begin(), runFolders.end());
    for (const QString &member : runFolders) {
        // For archive /a/x.zip and member R1/Pump A.txt, the run is "R1", its folder "/a/x.zip/R1"
        // and its search folder "/a/x.zip". A run at the archive's top gets "" and the archive
        // path for both folders.
        const QString folder = member.isEmpty() ? path : path + QLatin1Char('/') + member;
        const QString parent = parentOf(member);
        content.runs.push_back({member, folder, parent.isEmpty() ? path : path + QLatin1Char('/') + parent});
    }
    return content;
}

bool isRunFolder(const QString &folder)
{
    // Hidden and system files count too, so a run is found whatever attributes its logs carry.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    return std::any_of(names.begin(), names.end(), namesRun);
}

SourceContent readRunFolder(const QString &folder, const QString &member)
{
    SourceContent content;
    content.files = std::make_shared<MemoryRunFiles>();
    const QString parent = QFileInfo(folder).absolutePath();
    // The run's wanted files by name, then the XML files beside it: the hash covers both.
    std::map<QString, QString> chosen; // name inside the source -> path
    // std::map keeps the names sorted, so the hash does not depend on directory order; emplace
    // keeps the first path given for a name.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (f.isFile() && IsWantedLogFile(f.fileName(), true))
            chosen.emplace(f.fileName(), f.filePath());
    // XML names get a "../" prefix, which keeps them apart from the run's own files in the map and
    // in the hash.
    if (parent != folder)
        for (const QFileInfo &f : QDir(parent).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
            if (f.isFile())
                chosen.emplace(QStringLiteral("../") + f.fileName(), f.filePath());

    QCryptographicHash sha(QCryptographicHash::Sha256);
    for (const auto &[name, path] : chosen) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw IndexError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw IndexError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));
        sha.addData(name.toUtf8());
        // The zero bytes and the length keep file boundaries unambiguous: name "a" with bytes "bc"
        // cannot hash like name "ab" with bytes "c".
        sha.addData(QByteArrayView("\0", 1));
        sha.addData(QByteArray::number(bytes.size()));
        sha.addData(QByteArrayView("\0", 1));
        sha.addData(bytes);
        // size counts content bytes only, not names.
        content.size += bytes.size();
        content.files->add(path, bytes);
    }
    content.hash = QString::fromLatin1(sha.result().toHex());
    content.runs.push_back({member, folder, parent});
    return content;
}

} // namespace runscope::index
