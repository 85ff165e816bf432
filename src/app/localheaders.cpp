/*
 * Walks a zip archive from its start by the headers in front of each member, without its central
 * directory, and reads each member's data back. ScanLocalHeaders reads each 30-byte header with
 * its name and extra field, takes zip64 sizes where the 32-bit fields hold 0xFFFFFFFF, and jumps
 * over the compressed data to the next header. LocalMemberReader seeks to a member's dataPos and
 * either copies stored bytes or inflates raw deflate data in chunks of at most 256 KiB. It keeps a
 * running CRC-32 and output count that whole() compares with the header once read has returned 0.
 */
#include "localheaders.h"

#include <algorithm>

namespace runscope {

namespace {

// The fixed part of a local header; the name and the extra field follow it directly.
constexpr qint64 kHeaderSize = 30;
constexpr qint64 kChunk = 256 * 1024;
constexpr std::uint16_t kLocalEncryptedFlag = 1u;
constexpr std::uint16_t kLocalSizesAfterData = 1u << 3;
constexpr std::uint16_t kUtf8Flag = 1u << 11;

// Little-endian readers, as zip stores its numbers; p must point to at least 2, 4 or 8 readable
// bytes.
std::uint16_t u16(const char *p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t u32(const char *p)
{
    return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16;
}
std::uint64_t u64(const char *p)
{
    return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
}

// Sizes above 4 GiB sit in the zip64 extra field.
void readZip64Sizes(const QByteArray &extra, LocalMember &m, bool sizeInExtra, bool packedInExtra)
{
    // Walks the extra field as id/length records; the zip64 record (id 1) holds the uncompressed
    // size first, then the compressed size, each only when its 32-bit header field was saturated,
    // so p moves past a size only if it is there. A record cut short leaves the 32-bit values as
    // they were.
    for (qsizetype at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = u16(extra.constData() + at);
        const std::uint16_t length = u16(extra.constData() + at + 2);
        if (id == 1) {
            qsizetype p = at + 4;
            if (sizeInExtra && p + 8 <= extra.size()) {
                m.size = u64(extra.constData() + p);
                p += 8;
            }
            if (packedInExtra && p + 8 <= extra.size())
                m.packed = u64(extra.constData() + p);
            // Only the first zip64 record is read.
            return;
        }
        at += 4 + length;
    }
}

} // namespace

std::vector<LocalMember> ScanLocalHeaders(QFile &file)
{
    std::vector<LocalMember> members;
    const qint64 fileSize = file.size();
    qint64 pos = 0;
    // A header needs 30 bytes from pos; a shorter tail ends the scan without another member.
    while (pos + kHeaderSize <= fileSize) {
        if (!file.seek(pos))
            break;
        const QByteArray h = file.read(kHeaderSize);
        // Anything but a local header signature ends the scan, such as the central directory after
        // the last member of a whole archive.
        if (h.size() != kHeaderSize || !h.startsWith(QByteArray("PK\x03\x04", 4)))
            break;
        const char *p = h.constData();
        const std::uint16_t flag = u16(p + 6);
        // With bit 3 set the header's sizes may be zero and the real ones follow the data, so the
        // next header cannot be found; the scan stops before this member.
        if (flag & kLocalSizesAfterData)
            break;
        LocalMember m;
        m.encrypted = (flag & kLocalEncryptedFlag) != 0;
        m.utf8Name = (flag & kUtf8Flag) != 0;
        m.method = u16(p + 8);
        m.crc = u32(p + 14);
        m.packed = u32(p + 18);
        m.size = u32(p + 22);
        // Offsets follow the local header layout: flags at 6, method at 8, CRC at 14, compressed
        // size at 18, uncompressed size at 22, name and extra lengths at 26 and 28.
        const std::uint16_t nameLength = u16(p + 26), extraLength = u16(p + 28);
        m.name = file.read(nameLength);
        const QByteArray extra = file.read(extraLength);
        // A name or extra field cut by the end of the file drops this member and ends the scan.
        if (m.name.size() != nameLength || extra.size() != extraLength)
            break;
        readZip64Sizes(extra, m, m.size == 0xFFFFFFFFu, m.packed == 0xFFFFFFFFu);
        // Example: a header at 0 with a 9-byte name and no extra field has its data at 39; with
        // packed 100 the next header is looked for at 139.
        m.dataPos = static_cast<std::uint64_t>(pos + kHeaderSize + nameLength + extraLength);
        const std::uint64_t next = m.dataPos + m.packed;
        members.push_back(m);
        if (next > static_cast<std::uint64_t>(fileSize))
            break; // its data are cut: it is read as far as it goes and found damaged
        pos = static_cast<qint64>(next);
    }
    return members;
}

LocalMemberReader::LocalMemberReader(QFile &file, const LocalMember &member) : m_file(file), m_member(member)
{
    // Starts the running CRC-32 at zlib's initial value.
    m_crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    if (m_member.method == Z_DEFLATED)
        m_inflating = inflateInit2(&m_zs, -MAX_WBITS) == Z_OK;
}

LocalMemberReader::~LocalMemberReader()
{
    if (m_inflating)
        inflateEnd(&m_zs);
}

qint64 LocalMemberReader::read(char *out, qint64 capacity)
{
    // Once the end is reached, further calls return 0 without reading.
    if (m_done)
        return 0;
    const auto fill = [&]() -> bool { // more compressed input; false when there is none
        // Seeks on every fill, so whatever else moved the shared QFile's position does not matter.
        const std::uint64_t left = m_member.packed - m_consumed;
        if (left == 0 || !m_file.seek(static_cast<qint64>(m_member.dataPos + m_consumed)))
            return false;
        m_input = m_file.read(static_cast<qint64>(std::min<std::uint64_t>(left, kChunk)));
        m_consumed += static_cast<std::uint64_t>(m_input.size());
        // A read that yields nothing, as when the file ends early, counts as no more input.
        return !m_input.isEmpty();
    };
    qint64 produced = 0;
    // Stored data are copied through; m_input holds what the last fill read and has not yet been
    // handed out.
    if (m_member.method == 0) { // stored
        if (m_input.isEmpty() && !fill()) {
            // No input left with fewer than packed bytes consumed means the file ended early;
            // otherwise every packed byte was handed out and the member ends.
            if (m_consumed < m_member.packed)
                return -1; // cut
            m_done = true;
            return 0;
        }
        produced = std::min<qint64>(capacity, m_input.size());
        std::copy_n(m_input.constData(), produced, out);
        m_input.remove(0, produced);
    } else if (m_inflating) {
        // Inflates into the caller's buffer until it is full or the stream ends; the z_stream
        // points into m_input, so m_input must stay unchanged while avail_in is nonzero.
        m_zs.next_out = reinterpret_cast<Bytef *>(out);
        m_zs.avail_out = static_cast<uInt>(capacity);
        while (m_zs.avail_out > 0) {
            if (m_zs.avail_in == 0) {
                if (!fill())
                    return -1; // the stream did not end within the member's data
                m_zs.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_zs.avail_in = static_cast<uInt>(m_input.size());
            }
            const int rc = inflate(&m_zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_done = true;
                break;
            }
            // Any other result, such as Z_DATA_ERROR, marks the data damaged.
            if (rc != Z_OK)
                return -1;
        }
        // Example: capacity 4096 with 1000 bytes of avail_out left at the stream's end gives 3096.
        produced = capacity - static_cast<qint64>(m_zs.avail_out);
    } else {
        return -1;
    }
    m_produced += static_cast<std::uint64_t>(produced);
    // The CRC covers every byte handed out, so whole() can compare it with the header's.
    m_crc = static_cast<std::uint32_t>(crc32(m_crc, reinterpret_cast<const Bytef *>(out), static_cast<uInt>(produced)));
    // Output beyond the header's uncompressed size counts as damage at once, before the end is
    // reached.
    if (m_produced > m_member.size)
        return -1;
    return produced;
}

} // namespace runscope
