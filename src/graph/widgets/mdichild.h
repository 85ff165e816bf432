#pragma once
// The graph window of one run: a widget that shows a GraphCanvas (layers, view, drawing
// threads) and forwards resizing, closing and activation to it.
//
// How the main window uses it (user-interface thread):
//   auto *w = new TMDIChild(host);      // host: one GraphWindowHost per run window
//   w->setWindowTitle(caption);
//   w->SetShowDecorations(true);
//   for each channel node: w->ShowChannel(ch, shown); w->SetChannelColor(ch, colour);
//   w->LoadRun(folder);                  // loader through the host; then dataLoaded()
//   on QMdiArea::subWindowActivated: w->ActivationChanged(true/false)
// Closing the widget (close()) stops and joins the drawing threads before the run's data
// is freed, marks the run node inactive and tells the host the window is gone.
// Without a host (nullptr) the window uses a StandaloneGraphHost of its own.

#include "baseform.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/pointer/pointercontroller.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWheelEvent;

namespace runscope {

// The wheel's turn of a wheel event as the pointer controller takes it (see WheelTurn).
int WheelDeltaOf(const QWheelEvent &event);

// The client area: paints the canvas's visible layers in their on-screen order and
// reports its size to the canvas.
// The pointer handlers translate Qt's events into the window's pointer controller.
// The right button pans when dragged; released where it was pressed, with no mode that
// gives it a meaning of its own, it asks for the context menu once a second press can no
// longer make it a double click.
class TImagePanel : public QWidget {
    Q_OBJECT
public:
    TImagePanel(GraphCanvas &canvas, PointerController &pointer, QWidget *parent);
    // Called with the point (panel coordinates) where the context menu is wanted.
    void SetContextMenuWanted(std::function<void(QPoint)> wanted) { m_contextMenuWanted = std::move(wanted); }

protected:
    // Every event runs under the guard of the window's actions.
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;   // ImageControlMouseDown
    void mouseMoveEvent(QMouseEvent *event) override;    // ImageControlMouseMove
    void mouseReleaseEvent(QMouseEvent *event) override; // ImageControlMouseUp
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;      // ImageControlMouseLeave
    void wheelEvent(QWheelEvent *event) override; // FormMouseWheel
    // Qt's own context-menu event of the right button; the release decides instead.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void applyShape();
    // A right press gives a click of its own only outside label mode, area mode and the
    // colour pick (there it removes labels or is ignored).
    bool rightClickFree(bool shift) const;

    GraphCanvas &m_canvas;
    PointerController &m_pointer;
    EventGuard m_guard;
    std::function<void(QPoint)> m_contextMenuWanted;
    bool m_rightStill = false; // the right button is held and has not moved since its press
    QPoint m_rightPressAt;
    QPoint m_menuAt;
    QTimer m_menuTimer; // the double-click time after a still right click
};

class TMDIChild : public TBaseForm {
    Q_OBJECT
public:
    explicit TMDIChild(GraphWindowHost *host = nullptr, QWidget *parent = nullptr);
    ~TMDIChild() override;

    void SetHost(GraphWindowHost *host);

    // TBaseForm
    bool IsCompareWindow() const override { return false; }
    UserPorts *eventPorts() override { return &m_canvas.host().ports(); }
    QImage CopyPicture() override;
    void CopyToClipboard() override;
    bool PrintPage() override;

    // Loading (the loader talks to the user through the host).
    void LoadRun(const QString &runFolder) { m_canvas.LoadRun(runFolder); }
    void StartLoading(const QString &runFolder) { m_canvas.StartLoading(runFolder); }
    bool dataLoaded() const { return m_canvas.dataLoaded(); }

    // Redraw and channels.
    void RequestRedraw(RedrawRequest request) { m_canvas.RequestRedraw(request); }
    void ShowChannel(int channel, bool shown) { m_canvas.ShowChannel(channel, shown); }
    bool ChannelShown(int channel) const { return m_canvas.ChannelShown(channel); }
    void SetChannelColor(int channel, std::uint32_t color) { m_canvas.SetChannelColor(channel, color); }
    std::uint32_t ChannelColor(int channel) const { return m_canvas.ChannelColor(channel); }
    void SetShowDecorations(bool on) { m_canvas.SetShowDecorations(on); }

    // The scale commands ("Scale 1 to 1", "Scale To Fit Window", "Scale To Max Y").
    void ScaleOneToOne()
    {
        m_pointer.ScaleCommand([this] { m_canvas.ScaleOneToOne(); });
    }
    void ScaleToFitWindow()
    {
        m_pointer.ScaleCommand([this] { m_canvas.ScaleToFitWindow(); });
    }
    void ScaleToMaxY()
    {
        m_pointer.ScaleCommand([this] { m_canvas.ScaleToMaxY(); });
    }
    DataRect ViewRect() const { return m_canvas.ViewRect(); }
    void ShowOverlap(TMDIChild &other) { m_canvas.ShowOverlap(other.canvas()); }

    // Compare windows.
    void ComposeLayers(QImage &target) const { m_canvas.ComposeLayers(target); }
    void NotifyDrawingFinished() { m_canvas.NotifyDrawingFinished(); }

    // Activation from the frame (QMdiArea::subWindowActivated): marks the run node.
    void ActivationChanged(bool gaining);

    // Pointer interaction (the compare window forwards to it too).
    PointerController &pointer() { return m_pointer; }
    // FormMouseWheel; the frame forwards its wheel events here as well.
    bool FormMouseWheel(int delta, Qt::KeyboardModifiers modifiers);

    GraphCanvas &canvas() { return m_canvas; }
    const GraphCanvas &canvas() const { return m_canvas; }
    TImagePanel *ImagePanel() const { return m_panel; }

    // --- context menu and the commands that act "here" ---
    // The frame's commands the context menu offers (nullptr: a separator).
    void SetContextActions(QList<QAction *> actions) { m_contextActions = std::move(actions); }
    // Opens the context menu at a point of the graph (panel coordinates).
    void ShowContextMenu(QPoint at);
    // The context menu while it is open; nullptr otherwise.
    QMenu *ContextMenu() const { return m_contextMenu; }
    // The run's second that the "Here" commands use: where the context menu was opened
    // while it is open or its command runs, else the pointer's when it is over the graph,
    // else the middle of the view.
    std::int64_t HereSeconds() const;

Q_SIGNALS:
    // The context menu has opened.
    void ContextMenuOpened(QMenu *menu);

protected:
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The arrows pan, + and - zoom, Home fits the run; Shift+F10 opens the context menu.
    void keyPressEvent(QKeyEvent *event) override;
    // The Menu key: the context menu at the pointer when it is over the graph, else in the middle.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPoint HerePoint() const;

    std::unique_ptr<StandaloneGraphHost> m_ownHost;
    GraphCanvas m_canvas;
    PointerController m_pointer{m_canvas};
    TImagePanel *m_panel;
    QList<QAction *> m_contextActions;
    QPointer<QMenu> m_contextMenu;
    std::optional<QPoint> m_menuPoint; // where the context menu was opened, until its command ran
};

} // namespace runscope
