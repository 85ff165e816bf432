#pragma once
// The temporary folder of one running copy of the program: a folder of its own inside the
// shared "temp" folder, held by a lock file beside it for as long as the copy runs. Closing
// one copy never touches another's files; folders of copies that ended without cleaning up
// (a crash, a kill) are removed by the next copy that starts or closes.

#include <QLockFile>
#include <QString>

#include <memory>

namespace runscope {

class SessionFolder {
public:
    // Creates the folder under `base` (created when missing) after removing leftovers of
    // copies no longer running. path() is empty when no folder could be made.
    explicit SessionFolder(const QString &base);
    // Removes the folder; when no other copy is running, the whole base folder with it.
    ~SessionFolder();
    SessionFolder(const SessionFolder &) = delete;
    SessionFolder &operator=(const SessionFolder &) = delete;

    const QString &path() const { return m_path; }

    // Removes the folders under `base` whose copy no longer runs. With `everythingLoose`,
    // also every other entry that no running copy holds (files of older versions).
    // Returns whether a running copy still holds a folder there.
    static bool RemoveLeftovers(const QString &base, bool everythingLoose = false);

private:
    QString m_base;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace runscope
