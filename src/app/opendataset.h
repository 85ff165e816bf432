#pragma once
// Opening a data set: one log file of a run folder (".txt") or a zip archive of run folders
// (".zip"), extracted into the temporary folder. Lists the runs in the tree and records the
// entry in the recently-used list. User-interface thread only.

#include "mrulist.h"

#include <QString>
#include <QStringList>

namespace runscope {

class Prompter;
class RunTree;

// The screen parts opening touches; the main window paints them, runscope-cli records them.
class OpenHost {
public:
    virtual ~OpenHost() = default;
    // Hourglass on and tree disabled (true), or cursor and tree restored (false).
    virtual void SetBusy(bool busy) = 0;
    virtual void SetProgressMax(int max) = 0;
    virtual void SetProgress(int position) = 0;
    // The first status panel (SetStatusText).
    virtual void SetStatusText(const QString &text) = 0;
    virtual void RepaintStatusBar() = 0;
    virtual void ProcessEvents() = 0;
};

struct OpenContext {
    RunTree &tree;
    MruList &mru;
    const QStringList &knownLogFiles;
    bool expertMode = false;
    QString tempFolder;
    Prompter &prompter;
    OpenHost &host;
};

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
