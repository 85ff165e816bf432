#pragma once
// The frame's child windows: creates graph windows for the tree (RunWindowOps), keeps each
// one's id, sub-window and host, passes activation on to them, and carries the Window
// menu's placements. User-interface thread only.

#include "runwindowhost.h"
#include "treenavigation.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace runscope {

class TMDIChild;

class MdiWindows : public QObject, public RunWindowOps {
    Q_OBJECT
public:
    MdiWindows(QMdiArea *area, RunWindowContext context, QObject *parent = nullptr);
    ~MdiWindows() override;

    // --- RunWindowOps ---
    WindowId CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) override;
    void ShowChannel(WindowId window, int channel, bool shown) override;
    void SetChannelColor(WindowId window, int channel, std::uint32_t color) override;
    void LoadRun(WindowId window, const QString &folder) override;
    bool DataLoaded(WindowId window) override;
    void FocusWindow(WindowId window) override;
    void CloseWindow(WindowId window) override;
    // Compare windows arrive with the compare command; until then a compare has no window.
    void OpenCompareWindow(TCompareNodeData &) override {}
    void SetCompareCaption(WindowId, const QString &) override {}
    void ProcessEvents() override;

    // --- what the frame asks ---
    TMDIChild *graph(WindowId window) const;
    WindowId activeWindow() const;
    TMDIChild *ActiveGraphWindow() const { return graph(activeWindow()); }
    bool hasActiveChild() const;
    // Every open graph window (compare windows excluded).
    std::vector<TMDIChild *> graphWindows() const;
    bool hasChildren() const;
    // Windows no longer pass activation on (the closing sequence).
    void BeginShutdown() { m_shuttingDown = true; }

    // --- the Window menu and the active window ---
    void CloseActive();
    void CloseAll();
    void Cascade();
    void Tile(Qt::Orientation orientation);
    void MinimizeAll();
    void ArrangeAll();
    void CopyActive();
    // The Window menu's list of open windows, numbered, the active one checked; refilled
    // each time the menu opens.
    void FillWindowList(QMenu *menu);

Q_SIGNALS:
    // Another child became active (or none).
    void activeChanged();
    // A child window opened or went.
    void countChanged();
    // A graph window has drawn all its shown layers.
    void drawingFinished(runscope::WindowId window);

private:
    struct Child {
        QPointer<QMdiSubWindow> sub;
        TMDIChild *graph = nullptr;
        std::unique_ptr<RunWindowHost> host;
    };
    void subWindowActivated(QMdiSubWindow *window);
    WindowId idOf(const QMdiSubWindow *sub) const;
    // Where a new window goes: maximized when the active one is, else cascaded from it at
    // most of the free area.
    void placeNewWindow(QMdiSubWindow *sub, QMdiSubWindow *previous) const;
    QSize normalSize(int cascaded) const;
    int cascadeStep() const;

    QMdiArea *m_area;
    RunWindowContext m_ctx;
    std::map<WindowId, Child> m_children;
    WindowId m_active = WindowId::None;
    std::uint32_t m_lastId = 0;
    bool m_shuttingDown = false;
    std::vector<QPointer<QAction>> m_listEntries;
};

} // namespace runscope
