#pragma once
// Opening from the frame: the "&Open" command, a path given on the command line, files
// dropped on the window, and the recently-used list in the File menu with its entries'
// clicks. One opening at a time: extraction lets window messages run, and a second opening
// (a menu entry, a drop) is not started meanwhile. User-interface thread only.

#include "app/mrulist.h"
#include "app/opendataset.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QMenu;
class QMimeData;
class QProgressBar;
class QStatusBar;
class QWidget;

namespace runscope {

class RunTreeNavigation;
class UserPorts;
struct KeyState;
struct StartupModes;
struct TreeNode;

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
    QProgressBar *progressBar = nullptr;
    QStatusBar *statusBar = nullptr;
    UnzipLimits limits = {};
};

class OpeningCommands : public QObject, private OpenHost {
    Q_OBJECT
public:
    // The recently-used entries MRU1 to MRU8 become actions of `owner` (for their
    // shortcuts), shown in `fileMenu` before `before`.
    OpeningCommands(OpeningContext context, QWidget *owner, QMenu *fileMenu, QAction *separator, QAction *before);

    // Opens the local file `path` and records `entry` in the recently-used list; does
    // nothing while another opening runs.
    void OpenDataSet(const QString &path, const QString &entry);
    bool opening() const { return m_opening; }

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
    void SetProgressMax(int max) override;
    void SetProgress(int position) override;
    void RepaintStatusBar() override;
    void ProcessEvents() override;

    OpeningContext m_ctx;
    QAction *m_separator;
    std::array<QAction *, MruList::kMaxEntries> m_mruActions{};
    bool m_opening = false;
};

} // namespace runscope
