#pragma once
// Opening from the frame: the "&Open" command, a path given on the command line, files
// dropped on the window, and the recently-used list in the File menu with its entries'
// clicks. One opening at a time: an archive unzips in the background with the status bar's
// progress and Cancel while the window stays usable; openings asked for meanwhile (a menu
// entry, a drop of several files) wait for it and follow in turn. User-interface thread only.

#include "app/mrulist.h"
#include "app/opendataset.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QMenu;
class QMimeData;
class QStatusBar;
class QWidget;

namespace runscope {

class RunTreeNavigation;
class StatusProgress;
class UserPorts;
struct KeyState;
struct StartupModes;
struct TreeNode;
struct TViewNodeData;

struct OpeningContext {
    RunTreeNavigation &tree;
    MruList &mru;
    const QStringList &knownLogFiles;
    const StartupModes &modes;
    QString tempFolder;
    UserPorts &ports;
    const KeyState &keys;
    // The frame's parts: disabled, filled or repainted while a data set opens.
    QWidget *treeView = nullptr;
    StatusProgress *progress = nullptr;
    QStatusBar *statusBar = nullptr;
    UnzipLimits limits = {};
};

class OpeningCommands : public QObject, private OpenHost {
    Q_OBJECT
public:
    // The recently-used entries MRU1 to MRU8 become actions of `owner` (for their
    // shortcuts), shown in `fileMenu` before `before`.
    OpeningCommands(OpeningContext context, QWidget *owner, QMenu *fileMenu, QAction *separator, QAction *before);

    // Opens the local file `path` and records `entry` in the recently-used list; while
    // another opening runs, this one waits for it.
    void OpenDataSet(const QString &path, const QString &entry);
    bool opening() const { return m_opening; }
    // Cancels the running opening and drops the waiting ones (the frame closes).
    void CancelOpening();
    void Shutdown();

Q_SIGNALS:
    // No opening runs any more, none waits.
    void openingsEnded();

public:
    void FileOpen1Execute();
    // The File menu opens: the recently-used entries get their captions.
    void File1Click();
    void MRUClick(int index);
    // Reopens a "Remote:" entry (the remote retrieval); unset: such entries do nothing.
    std::function<void(const QString &)> reopenRemote;
    // An opening that listed runs without opening one (an archive): the first of them is
    // shown as the tree's current node, ready for the keyboard.
    std::function<void(TreeNode *)> showListedRun;
    QAction *mruAction(int index) const { return m_mruActions.at(static_cast<std::size_t>(index)); }

    // The path among the program's arguments (the first that is no switch), or "".
    static QString PathArgument(const QStringList &arguments);
    // Every path among them, in order (a desktop passes all the files chosen with "Open with").
    static QStringList PathArguments(const QStringList &arguments);
    // Drops: local files are opened one by one.
    static bool AcceptsDrop(const QMimeData *data);
    void OpenDropped(const QMimeData *data);

private:
    // OpenHost
    void SetTreeEnabled(bool enabled) override;
    void RepaintStatusBar() override;
    void ProcessEvents() override;
    void BeginBackground(const QString &archiveName, std::function<void()> cancel) override;
    void ShowProgress(const UnzipProgress &progress) override;
    void EndBackground() override;

    void ended();

    OpeningContext m_ctx;
    std::unique_ptr<DataSetOpener> m_opener;
    std::deque<std::pair<QString, QString>> m_waiting; // (path, entry)
    std::vector<TViewNodeData *> m_runsBefore;
    int m_progressWork = 0; // the unzipping's number in the status bar's progress
    bool m_background = false;
    QAction *m_separator;
    std::array<QAction *, MruList::kMaxEntries> m_mruActions{};
    bool m_opening = false;
};

} // namespace runscope
