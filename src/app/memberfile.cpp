/*
 * Writes one extracted member so that its target appears only complete: open writes either the
 * target itself or a short hidden name beside it, write appends, commit flushes, closes and
 * renames the copy over the target, and discard removes what was written. m_done turns discard
 * into a no-op once the file is in place or was never created.
 */
#include "memberfile.h"

#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <system_error>

namespace runscope {

bool MemberFile::open(bool targetExists)
{
    if (targetExists) {
        const QFileInfo info(m_target);
        // Short, so a long member name does not grow past the name limit.
        m_writing = info.absolutePath() + QStringLiteral("/.rs") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    } else {
        m_writing = m_target;
    }
    m_file.setFileName(m_writing);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    m_done = true; // nothing to remove
    return false;
}

bool MemberFile::write(const char *data, qint64 size)
{
    return m_file.write(data, size) == size;
}

bool MemberFile::commit()
{
    const bool flushed = m_file.flush();
    m_file.close();
    if (!flushed || m_file.error() != QFileDevice::NoError) {
        discard();
        return false;
    }
    // The copy sits in the target's folder, so the rename stays on one file system and replaces
    // the target in one step.
    if (m_writing != m_target) {
        std::error_code ec;
        std::filesystem::rename(std::filesystem::path(m_writing.toStdU16String()),
                                std::filesystem::path(m_target.toStdU16String()), ec);
        if (ec) {
            discard();
            return false;
        }
    }
    m_done = true;
    return true;
}

void MemberFile::discard()
{
    if (m_done)
        return;
    m_done = true;
    m_file.close();
    QFile::remove(m_writing);
}

} // namespace runscope
