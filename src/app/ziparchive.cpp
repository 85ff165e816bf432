/*
 * Reads zip archives through minizip into a list of members, then extracts one member at a time
 * into a file under a base folder. open walks the central directory once and records each member's
 * directory position, name, size, encryption flag and method. When minizip cannot open the file,
 * salvage scans the members' local headers from an open QFile instead, and extract then reads
 * through LocalMemberReader rather than the minizip handle. extract writes through MemberFile and
 * commits only when the byte count and checksum agree; close releases whichever source is held,
 * and the destructor calls it.
 */
#include "ziparchive.h"

#include "memberfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <algorithm>

namespace runscope {

namespace {

// Bit 0 of the zip general-purpose flag marks an encrypted member; bit 11 marks a name stored as
// UTF-8, which open and salvage otherwise read as Latin-1.
constexpr uLong kEncryptedFlag = 1u;
constexpr uLong kUtf8NameFlag = 1u << 11;
constexpr int kStored = 0;
constexpr int kDeflated = Z_DEFLATED;
// Size of the per-thread read buffer in extract: each read hands at most this many bytes to the
// output file.
constexpr std::size_t kBufferSize = 256 * 1024;

} // namespace

ZipArchive::ZipArchive(void *handle) : m_handle(handle) {}

ZipArchive::~ZipArchive()
{
    close();
}

std::unique_ptr<ZipArchive> ZipArchive::open(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    // When minizip fails, the file is scanned from its start instead, so an archive cut short
    // before its directory still opens.
    unzFile zf = unzOpen64(encoded.constData());
    if (!zf)
        return salvage(path);
    std::unique_ptr<ZipArchive> archive(new ZipArchive(zf));
    // Read the central directory once, so every later look-up by index is direct.
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        unz_file_info64 info{};
        char name[4096];
        // A header that cannot be read ends the listing there; the members before it stay usable,
        // and m_listed below may then exceed entryCount().
        if (unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        Member m;
        unz64_file_pos pos{};
        // Saved so that extract can return to this member with unzGoToFilePos64 instead of walking
        // the directory again.
        unzGetFilePos64(zf, &pos);
        m.directoryPos = pos.pos_in_zip_directory;
        m.fileNumber = pos.num_of_file;
        // qstrnlen keeps the length within the buffer even when no terminator was written.
        const QByteArray raw(name, static_cast<qsizetype>(qstrnlen(name, sizeof name)));
        m.name = (info.flag & kUtf8NameFlag) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        m.size = info.uncompressed_size;
        m.encrypted = (info.flag & kEncryptedFlag) != 0;
        m.method = static_cast<int>(info.compression_method);
        archive->m_members.push_back(std::move(m));
    }
    unz_global_info64 global{};
    const int members = static_cast<int>(archive->m_members.size());
    // The announced count is capped at 2^30 so the cast to int cannot overflow; when the global
    // info cannot be read, the count actually read is used.
    archive->m_listed = unzGetGlobalInfo64(zf, &global) == UNZ_OK
                            ? static_cast<int>(std::min<ZPOS64_T>(global.number_entry, 1u << 30))
                            : members;
    // Never below what was read: a directory announcing 3 entries that yields 5 gives 5.
    archive->m_listed = std::max(archive->m_listed, members);
    return archive;
}

std::unique_ptr<ZipArchive> ZipArchive::salvage(const QString &path)
{
    // Owned by a unique_ptr and moved into m_file only on success, so the file closes again on
    // every nullptr return.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    const std::vector<LocalMember> found = ScanLocalHeaders(*file);
    if (found.empty())
        return nullptr;
    // With a null handle, usable() rests on m_file, and each member's local record tells extract
    // to read without minizip.
    std::unique_ptr<ZipArchive> archive(new ZipArchive(nullptr));
    for (const LocalMember &l : found) {
        Member m;
        m.name = l.utf8Name ? QString::fromUtf8(l.name) : QString::fromLatin1(l.name);
        m.size = l.size;
        m.encrypted = l.encrypted;
        m.method = l.method;
        m.local = l;
        archive->m_members.push_back(std::move(m));
    }
    archive->m_listed = static_cast<int>(archive->m_members.size());
    archive->m_file = std::move(file);
    return archive;
}

std::uint32_t ZipArchive::setBaseFolder(const QString &folder)
{
    if (!usable())
        return ZipResult::BadHandle;
    m_baseFolder = folder;
    // Clearing the cache makes the next extract create its folder under the new base.
    m_lastFolder.clear();
    return ZipResult::Ok;
}

ZipEntry ZipArchive::entry(int index) const
{
    if (index < 0 || index >= entryCount())
        return {};
    const Member &m = m_members[static_cast<std::size_t>(index)];
    return {m.name, m.size};
}

bool IsUnsafeMemberName(const QString &storedName)
{
    if (storedName.startsWith(QLatin1Char('/')) || storedName.startsWith(QLatin1Char('\\')))
        return true;
    if (storedName.size() >= 2 && storedName.at(1) == QLatin1Char(':') && storedName.at(0).isLetter())
        return true;
    QString unified = storedName;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only whole components count: "a\..\b" is rejected, while "a..b" is not.
    const QStringList parts = unified.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

std::uint32_t ZipArchive::extract(int index, const QString &storedName,
                                  const std::function<bool(std::uint64_t)> &onWritten)
{
    // close() leaves m_members in place, so usable() is what rejects a closed archive.
    if (!usable() || index < 0 || index >= entryCount())
        return ZipResult::BadHandle;
    // The caller's storedName is checked, not the member's listed name; it is this name that
    // decides the target path.
    if (IsUnsafeMemberName(storedName))
        return ZipResult::UnsafeName;
    Member &m = m_members[static_cast<std::size_t>(index)];
    // Decided before opening: this minizip cannot decrypt and opens such a member silently.
    if (m.encrypted)
        return ZipResult::NeedsPassword;
    if (m.method != kStored && m.method != kDeflated)
        return ZipResult::UnsupportedMethod;

    unzFile zf = static_cast<unzFile>(m_handle);
    unz64_file_pos pos{m.directoryPos, m.fileNumber};
    if (!m.local && unzGoToFilePos64(zf, &pos) != UNZ_OK)
        return ZipResult::ReadFailed;

    const QString target = m_baseFolder + QLatin1Char('/') + storedName;
    // Everything before the last "/": base "/tmp/x" with "a/b.txt" gives "/tmp/x/a".
    const QString folder = target.left(target.lastIndexOf(QLatin1Char('/')));
    // Members of one folder come together: the folder is made once for them.
    if (folder != m_lastFolder) {
        if (!QDir().mkpath(folder))
            return ZipResult::CannotCreate;
        m_lastFolder = folder;
    }
    const QFileInfo targetInfo(target);
    const bool exists = targetInfo.exists();
    // A folder standing at the target's path cannot be replaced by a file.
    if (exists && targetInfo.isDir())
        return ZipResult::CannotCreate;
    // A damaged member in a later copy of an archive must not cut the copy extracted before.
    MemberFile out(target);
    if (!out.open(exists))
        return ZipResult::CannotCreate;
    std::optional<LocalMemberReader> local;
    if (m.local)
        local.emplace(*m_file, *m.local);
    else if (unzOpenCurrentFile(zf) != UNZ_OK)
        return ZipResult::ReadFailed;

    // Allocated once per thread and shared by every archive that thread extracts from.
    static thread_local std::vector<char> buffer(kBufferSize);
    std::uint32_t result = ZipResult::Ok;
    std::uint64_t written = 0;
    for (;;) {
        const int n = local ? static_cast<int>(local->read(buffer.data(), static_cast<qint64>(buffer.size())))
                            : unzReadCurrentFile(zf, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0)
            break;
        if (n < 0) {
            // For the local reader, any negative result counts as corrupt data; for minizip, only
            // zlib's data and buffer errors and the CRC error do, and other negatives count as
            // read failures.
            result = (local || n == Z_DATA_ERROR || n == Z_BUF_ERROR || n == UNZ_CRCERROR) ? ZipResult::CorruptData
                                                                                           : ZipResult::ReadFailed;
            break;
        }
        // A stream that inflates to more than the member claims is corrupt (and would
        // otherwise fill the disk).
        if (written + static_cast<std::uint64_t>(n) > m.size) {
            result = ZipResult::CorruptData;
            break;
        }
        if (!out.write(buffer.data(), n)) {
            result = ZipResult::WriteFailed;
            break;
        }
        written += static_cast<std::uint64_t>(n);
        if (onWritten && !onWritten(written)) {
            result = ZipResult::Stopped;
            break;
        }
    }
    // Runs on every path, so minizip's current member is closed even after a failure; a local read
    // that is not whole reports UNZ_CRCERROR, so both paths share the check below.
    const int closeRc = local ? (local->whole() ? UNZ_OK : UNZ_CRCERROR) : unzCloseCurrentFile(zf);
    // The close code is judged only when the loop succeeded; an earlier failure keeps its own
    // code.
    if (result == ZipResult::Ok) {
        // A damaged deflate stream may simply end early; the CRC is checked on close.
        if (written != m.size || closeRc == UNZ_CRCERROR)
            result = ZipResult::CorruptData;
        else if (closeRc != UNZ_OK)
            result = ZipResult::ReadFailed;
    }
    if (result != ZipResult::Ok) {
        out.discard(); // what was written goes, the target stays as it was
        return result;
    }
    // Output errors may surface only when the data reach the disk.
    return out.commit() ? ZipResult::Ok : ZipResult::WriteFailed;
}

std::uint32_t ZipArchive::close()
{
    // A salvaged archive holds only the file; its handle is null.
    if (m_file) {
        m_file.reset();
        return ZipResult::Ok;
    }
    if (!m_handle)
        return ZipResult::BadHandle;
    // A second call finds m_handle null and returns BadHandle, so the destructor after an explicit
    // close never closes twice.
    const int rc = unzClose(static_cast<unzFile>(m_handle));
    m_handle = nullptr;
    return rc == UNZ_OK ? ZipResult::Ok : ZipResult::ReadFailed;
}

} // namespace runscope
