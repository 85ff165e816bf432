#pragma once
// The run workspace: the graph and compare windows of the run tree without their widgets.
// It hands out the window ids, owns each window's host, knows each id's graph canvas or
// compare composition, and carries out what the tree asks of windows (RunWindowOps): open
// a run's window, show channels, load, focus, close, open a compare. A graph window that has
// drawn is passed on to every compare window. Where the windows live is the frame's
// business (WorkspaceFrame): sub-windows of the main window, or nothing at all for
// runscope-cli and tests (OffscreenFrame). User-interface thread only.

#include "comparewindowhost.h"
#include "runannotations.h"
#include "runwindowhost.h"
#include "treenavigation.h"

#include <QObject>
#include <QSize>

#include <map>
#include <memory>

namespace runscope {

class CompareComposition;
class GraphCanvas;
class RunWorkspace;

// The place the workspace's windows live in.
class WorkspaceFrame {
public:
    virtual ~WorkspaceFrame() = default;
    // A graph window drawing through `host` (which outlives it), with its caption; the
    // frame keeps it until it tells the workspace WindowGone.
    virtual GraphCanvas &CreateGraphWindow(WindowId id, GraphWindowHost &host, const QString &caption) = 0;
    virtual CompareComposition &CreateCompareWindow(WindowId id, CompareHost &host, const QString &caption) = 0;
    // The new window shows at its place (a graph window with its decorations on).
    virtual void PlaceWindow(WindowId id) = 0;
    // The new window is complete (a compare window has assigned its colours).
    virtual void WindowOpened(WindowId) {}
    virtual void FocusWindow(WindowId) {}
    // Closes a graph or compare window; the frame tells WindowGone once it has gone.
    virtual void CloseWindow(WindowId id) = 0;
    virtual void SetCaption(WindowId, const QString &) {}
    // Resizes a graph window so that its drawing area is `size`.
    virtual void SizeGraphArea(WindowId id, QSize size) = 0;
    // Lets pending window messages run.
    virtual void ProcessEvents();
};

class RunWorkspace : public QObject, public RunWindowOps {
    Q_OBJECT
public:
    // The frame outlives the workspace's windows (it owns the workspace, or closes them all
    // before the workspace goes).
    RunWorkspace(RunWindowContext context, WorkspaceFrame &frame, QObject *parent = nullptr);
    ~RunWorkspace() override;

    const RunWindowContext &context() const { return m_ctx; }
    RunTreeNavigation &tree() const { return m_ctx.tree; }
    WorkspaceFrame &frame() const { return m_frame; }

    // --- RunWindowOps ---
    WindowId CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) override;
    void ShowChannel(WindowId window, int channel, bool shown) override;
    void SetChannelColor(WindowId window, int channel, std::uint32_t color) override;
    void LoadRun(WindowId window, const QString &folder) override;
    bool DataLoaded(WindowId window) override;
    bool Loading(WindowId window) override;
    // Some graph window is loading its run in the background.
    bool AnyLoading() const;
    void FocusWindow(WindowId window) override;
    void CloseWindow(WindowId window) override;
    void OpenCompareWindow(TCompareNodeData &compare) override;
    void SetCompareCaption(WindowId window, const QString &caption) override;
    void ProcessEvents() override;

    // --- the windows ---
    // A graph window's canvas; nullptr when the id names none (or it has gone).
    GraphCanvas *canvas(WindowId window) const;
    CompareComposition *composition(WindowId window) const;
    // The compare window's host (its members); nullptr when the id names none.
    CompareWindowHost *compareHost(WindowId window) const;
    // Opens (or brings forward) the run's graph window as selecting its node does; the
    // window, or nothing when the tree cannot open one. With `second`, a second window of a
    // run that has one (Ctrl held).
    WindowId OpenRunWindow(TreeNode *runNode, bool second = false);

    // --- from the frame ---
    // The window has gone: its host goes with it.
    void WindowGone(WindowId window);
    // A graph window has drawn all its shown layers: every compare window hears of it.
    void GraphDrawn(WindowId window);

    // The saved labels and areas of a graph window's run; nullptr before its run loaded.
    RunAnnotations *annotations(WindowId window) const;
    // Where the labels and areas of runs are kept; empty (the start): the user's data folder.
    void SetAnnotationFolder(const QString &folder) { m_annotationFolder = folder; }
    // Off: windows neither get the saved labels back nor save theirs (a picture made for the
    // command line draws what its options say, whatever a user pinned in the window).
    void SetAnnotationsKept(bool kept) { m_annotationsKept = kept; }
    // On: graph windows load their runs in the background (the window program); the tree
    // hears the end (RunLoadEnded) and the saved labels come back then. Off (the start):
    // LoadRun returns with the run loaded (runscope-cli, which has no window to keep live).
    void SetLoadInBackground(bool on) { m_loadInBackground = on; }

Q_SIGNALS:
    // A graph window has drawn all its shown layers.
    void drawingFinished(runscope::WindowId window);
    // A graph window's background load has ended (its saved labels are back, the tree knows).
    void loadEnded(runscope::WindowId window);

private:
    struct Entry {
        GraphCanvas *canvas = nullptr;
        CompareComposition *composition = nullptr;
        std::unique_ptr<RunWindowHost> host;
        std::unique_ptr<CompareWindowHost> compareHost;
        std::unique_ptr<RunAnnotations> annotations;
    };

    // The saved labels and areas of the window's run come back once it has loaded.
    void RestoreAnnotations(WindowId window);
    void LoadEnded(WindowId window, bool thrown);

    RunWindowContext m_ctx;
    WorkspaceFrame &m_frame;
    std::map<WindowId, Entry> m_entries;
    std::uint32_t m_lastId = 0;
    QString m_annotationFolder;
    bool m_annotationsKept = true;
    bool m_loadInBackground = false;
};

} // namespace runscope
