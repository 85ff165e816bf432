#pragma once
// The archive layer: reading zip archives with minizip, behind six operations and result
// codes that the program shows to the user (so their values are fixed).

#include "localheaders.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace runscope {

namespace ZipResult {
inline constexpr std::uint32_t Ok = 0;
inline constexpr std::uint32_t CannotCreate = 512;     // the output file cannot be created
inline constexpr std::uint32_t WriteFailed = 1024;     // writing the output file failed
inline constexpr std::uint32_t NeedsPassword = 4096;   // the member is encrypted
inline constexpr std::uint32_t CorruptData = 83886080; // inflating the member failed
// Failures of the archive layer itself (any value not above counts as one).
inline constexpr std::uint32_t BadHandle = 1;         // no archive or index out of range
inline constexpr std::uint32_t ReadFailed = 2;        // the archive could not be read
inline constexpr std::uint32_t UnsupportedMethod = 3; // neither stored nor deflated
inline constexpr std::uint32_t UnsafeName = 4;        // absolute or ".." member name
inline constexpr std::uint32_t Stopped = 5;           // the caller stopped it part way (nothing written)
} // namespace ZipResult

struct ZipEntry {
    QString name;           // stored name, "/" separated as written in the archive
    std::uint64_t size = 0; // uncompressed size
};

// One open archive. Not thread-safe: used by one thread at a time (the opening hands it
// to its background work).
class ZipArchive {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // Opens the archive (no password); nothing when the file is not a readable archive. An
    // archive without its directory at the end is opened from its members' own headers.
    static std::unique_ptr<ZipArchive> open(const QString &path);

    std::uint32_t setBaseFolder(const QString &folder);
    int entryCount() const { return static_cast<int>(m_members.size()); }
    // The member count the archive's directory announces; more than entryCount() when the
    // directory is damaged part way through (the members before the damage are readable).
    int listedCount() const { return m_listed; }
    ZipEntry entry(int index) const;
    // Writes base folder + "/" + storedName, creating missing folders and replacing an
    // existing file only when the member was extracted whole (checksum verified). On any
    // failure the target stays as it was (absent, or the earlier copy) and no temporary file
    // is left beside it.
    // `written`, when given, hears the bytes written so far after each block; false from it
    // stops the member there (Stopped).
    std::uint32_t extract(int index, const QString &storedName, const std::function<bool(std::uint64_t)> &written = {});
    std::uint32_t close();
    // True when the archive's directory was missing or unreadable and its members were
    // found from the start of the file instead (an archive cut short).
    bool salvaged() const { return m_file != nullptr; }

private:
    struct Member {
        std::uint64_t directoryPos = 0; // where minizip finds the member again
        std::uint64_t fileNumber = 0;
        QString name;
        std::uint64_t size = 0;
        bool encrypted = false;
        int method = 0;
        std::optional<LocalMember> local; // found from its header (salvaged archives)
    };
    explicit ZipArchive(void *handle);
    static std::unique_ptr<ZipArchive> salvage(const QString &path);
    bool usable() const { return m_handle || m_file; }

    void *m_handle = nullptr;
    QString m_baseFolder;
    std::vector<Member> m_members;
    int m_listed = 0;
    std::unique_ptr<QFile> m_file; // the archive itself, when salvaged
    QString m_lastFolder;          // made for the member before
};

// Entry count of a possibly missing archive (0 without a handle), as the opening code uses it.
inline int entryCountOf(const ZipArchive *archive)
{
    return archive ? archive->entryCount() : 0;
}

// True when a stored name would leave the base folder: absolute ("/x", "\x", "C:...") or
// with a ".." component, with "/" or "\" as separator.
bool IsUnsafeMemberName(const QString &storedName);

} // namespace runscope
