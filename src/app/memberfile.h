#pragma once
// The output file of one archive member: it appears whole or not at all, without being forced
// to disk (extracted copies can always be extracted again). A new file is written under its
// own name and removed on failure; an existing one is replaced by a copy written beside it
// and renamed over it only when whole.

#include <QFile>
#include <QString>

namespace runscope {

class MemberFile {
public:
    explicit MemberFile(QString target) : m_target(std::move(target)) {}
    ~MemberFile() { discard(); }
    MemberFile(const MemberFile &) = delete;
    MemberFile &operator=(const MemberFile &) = delete;

    // `targetExists`: whether a file is there to be replaced (the caller has just looked).
    bool open(bool targetExists);
    bool write(const char *data, qint64 size);
    // Closes the file and puts it in place; false (and nothing changed) on failure.
    bool commit();
    // Removes what was written; the target stays as it was.
    void discard();

private:
    QString m_target;
    QString m_writing; // the target itself, or the copy beside it
    QFile m_file;
    bool m_done = false;
};

} // namespace runscope
