#pragma once
// Opening a data set: one log file of a run folder (".txt") or a zip archive of run folders
// (".zip"), extracted into the temporary folder. Lists the runs in the tree and records the
// entry in the recently-used list. Called on the user-interface thread; an archive's members
// are unzipped by a background work that reports to that thread, which asks the questions,
// shows the messages and fills the tree.

#include "base/ownercalls.h"
#include "mrulist.h"
#include "unziplimits.h"

#include "base/backgroundwork.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace runscope {

class RunTreeNavigation;
class UserPorts;
class ZipArchive;

// How far an archive's unzipping has come: members looked at and bytes written, of all.
struct UnzipProgress {
    int members = 0;
    int memberCount = 0;
    std::uint64_t bytes = 0;
    std::uint64_t byteCount = 0;
};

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
    // Asked after each progress report: true cancels the opening there.
    virtual bool CancelRequested() { return false; }
    // The unzipping runs in the background from now until EndBackground; `cancel` cancels it.
    virtual void BeginBackground(const QString &archiveName, std::function<void()> cancel)
    {
        (void)archiveName;
        (void)cancel;
    }
    // Members and bytes, a few times a second and at each progress report.
    virtual void ShowProgress(const UnzipProgress &) {}
    virtual void EndBackground() {}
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

// One opening at a time. A cancelled opening removes what it unzipped and the runs it
// listed; an earlier extraction of the same archive stays whole until a new one has ended
// (a new one is unzipped beside it and then takes its place).
class DataSetOpener : public QObject {
    Q_OBJECT
public:
    explicit DataSetOpener(OpenContext context);
    // Cancels a running opening and waits for its work to end.
    ~DataSetOpener() override;

    // Opens the local file `path` and records `entry` in the recently-used list; returns
    // when the opening has ended (an archive's unzipping runs meanwhile in the background,
    // served by a local event loop).
    void OpenDataSet(const QString &path, const QString &entry);
    // The same, returning as soon as an archive's members unzip in the background: then
    // true, and `ended` is called on this thread when the opening has ended. False: the
    // opening has ended (or another one runs) and `ended` is not called.
    bool StartDataSet(const QString &path, const QString &entry, std::function<void()> ended);
    bool running() const { return m_work.running(); }
    // Ends the running unzipping: what it wrote is removed, the runs it listed go.
    void Cancel() { m_cancel = true; }

    // Stored names of the members written, in archive order (kept for runscope-cli).
    QStringList extracted;

private:
    struct Unzip;
    struct Outcome;
    // Up to the questions asked before anything is written; the unzipping itself when it
    // returns true.
    bool openArchive(const QString &path);
    void unzip(Unzip &job, std::stop_token stop);
    void listRuns(const QStringList &runFiles);
    void removeListedRuns();
    void finishArchive(const Outcome &outcome);
    void finishOpening();

    OpenContext m_ctx;
    std::function<void()> m_ended;
    std::unique_ptr<Unzip> m_job;
    std::atomic<bool> m_cancel = false;
    QStringList m_topLevelBefore;
    QStringList m_listedFolders; // of the runs this opening added to the tree
    OwnerCalls m_calls{this};
    BackgroundWork m_work; // last: stopped and joined before the rest goes
};

} // namespace runscope
