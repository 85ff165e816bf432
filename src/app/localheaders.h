#pragma once
// An archive whose directory at the end is missing (a download cut short) still holds its
// first members whole: they are found from the headers in front of each member's data.

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <vector>
#include <zlib.h>

namespace runscope {

struct LocalMember {
    QByteArray name;
    bool utf8Name = false;
    bool encrypted = false;
    int method = 0;
    std::uint64_t dataPos = 0; // where the member's data start in the file
    std::uint64_t packed = 0;  // compressed size
    std::uint64_t size = 0;    // uncompressed size
    std::uint32_t crc = 0;
};

// The members from the start of the file on, up to the first that is not followed by another
// header (its data may be cut). Stops at a member whose sizes follow its data, as these
// cannot be walked over. Empty for a file that does not start as an archive.
std::vector<LocalMember> ScanLocalHeaders(QFile &file);

// Reads one member's data (stored or deflated), checking its length and checksum.
class LocalMemberReader {
public:
    LocalMemberReader(QFile &file, const LocalMember &member);
    ~LocalMemberReader();
    LocalMemberReader(const LocalMemberReader &) = delete;
    LocalMemberReader &operator=(const LocalMemberReader &) = delete;

    // Bytes put into `out`; 0 at the end of the member; -1 when the data are damaged or cut.
    qint64 read(char *out, qint64 capacity);
    // After the end: whether length and checksum held.
    bool whole() const { return m_done && m_produced == m_member.size && m_crc == m_member.crc; }

private:
    QFile &m_file;
    LocalMember m_member;
    z_stream m_zs{};
    bool m_inflating = false;
    bool m_done = false;
    std::uint64_t m_consumed = 0;
    std::uint64_t m_produced = 0;
    std::uint32_t m_crc = 0;
    QByteArray m_input;
};

} // namespace runscope
