#pragma once
// Opening a data set: one log file of a run folder (".txt") or a zip archive of run folders
// (".zip"), extracted into the temporary folder. Lists the runs in the tree and records the
// entry in the recently-used list. User-interface thread only.

#include "mrulist.h"
#include "unziplimits.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace runscope {

class RunTreeNavigation;
class UserPorts;

// The frame's parts opening touches besides the user ports; the main window paints them,
// runscope-cli and tests leave them out or record them.
class OpenHost {
public:
    virtual ~OpenHost() = default;
    // The tree is disabled while a data set opens.
    virtual void SetTreeEnabled(bool) {}
    virtual void SetProgressMax(int) {}
    virtual void SetProgress(int) {}
    virtual void RepaintStatusBar() {}
    // Lets pending window messages run.
    virtual void ProcessEvents() {}
    // Asked after each progress report: true ends unzipping there (the runs unzipped so far
    // are listed).
    virtual bool CancelRequested() { return false; }
};

struct OpenContext {
    RunTreeNavigation &tree;
    MruList &mru;
    const QStringList &knownLogFiles;
    bool expertMode = false;
    QString tempFolder;
    UserPorts &ports; // status text, busy cursor, the unzip error messages
    OpenHost &host;
    bool ctrlHeld = false; // Ctrl in the frame's last key event (a second window of a listed run)
    UnzipLimits limits = {};
    // Off where one call opens one archive into a folder of its own (runscope-cli): the
    // members then go straight into `tempFolder`, as the command's output has always shown.
    bool folderPerArchive = true;
};

// The folder inside `tempFolder` that the archive at `archivePath` is unzipped into: named
// after the archive, the same folder each time the same archive is opened, another one for
// another archive of the same name. Empty when it cannot be created.
QString ArchiveFolder(const QString &tempFolder, const QString &archivePath);

class DataSetOpener {
public:
    explicit DataSetOpener(OpenContext context) : m_ctx(context) {}

    // Opens the local file `path` and records `entry` in the recently-used list.
    void OpenDataSet(const QString &path, const QString &entry);

    // Stored names of the members written, in archive order (kept for runscope-cli).
    QStringList extracted;

private:
    void openArchive(const QString &path);

    OpenContext m_ctx;
};

} // namespace runscope
