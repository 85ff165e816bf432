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
#include "graphcanvas.h"
#include "graphwindowhost.h"

#include <QWidget>

#include <memory>

namespace runscope {

// The client area: paints the canvas's visible layers in their on-screen order and
// reports its size to the canvas.
class TImagePanel : public QWidget {
    Q_OBJECT
public:
    TImagePanel(GraphCanvas &canvas, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    GraphCanvas &m_canvas;
};

class TMDIChild : public TBaseForm {
    Q_OBJECT
public:
    explicit TMDIChild(GraphWindowHost *host = nullptr, QWidget *parent = nullptr);
    ~TMDIChild() override;

    void SetHost(GraphWindowHost *host);

    // TBaseForm
    bool IsCompareWindow() const override { return false; }
    void CopyToClipboard() override;
    void PrintPage() override;

    // Loading (the loader talks to the user through the host).
    void LoadRun(const QString &runFolder) { m_canvas.LoadRun(runFolder); }
    bool dataLoaded() const { return m_canvas.dataLoaded(); }

    // Redraw and channels.
    void RequestRedraw(RedrawRequest request) { m_canvas.RequestRedraw(request); }
    void ShowChannel(int channel, bool shown) { m_canvas.ShowChannel(channel, shown); }
    bool ChannelShown(int channel) const { return m_canvas.ChannelShown(channel); }
    void SetChannelColor(int channel, std::uint32_t color) { m_canvas.SetChannelColor(channel, color); }
    std::uint32_t ChannelColor(int channel) const { return m_canvas.ChannelColor(channel); }
    void SetShowDecorations(bool on) { m_canvas.SetShowDecorations(on); }

    // The scale commands ("Scale 1 to 1", "Scale To Fit Window", "Scale To Max Y").
    void ScaleOneToOne() { m_canvas.ScaleOneToOne(); }
    void ScaleToFitWindow() { m_canvas.ScaleToFitWindow(); }
    void ScaleToMaxY() { m_canvas.ScaleToMaxY(); }
    DataRect ViewRect() const { return m_canvas.ViewRect(); }
    void ShowOverlap(TMDIChild &other) { m_canvas.ShowOverlap(other.canvas()); }

    // Compare windows.
    void ComposeLayers(QImage &target) const { m_canvas.ComposeLayers(target); }
    void NotifyDrawingFinished() { m_canvas.NotifyDrawingFinished(); }

    // Activation from the frame (QMdiArea::subWindowActivated): marks the run node.
    void ActivationChanged(bool gaining);

    GraphCanvas &canvas() { return m_canvas; }
    const GraphCanvas &canvas() const { return m_canvas; }
    TImagePanel *ImagePanel() const { return m_panel; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<StandaloneGraphHost> m_ownHost;
    GraphCanvas m_canvas;
    TImagePanel *m_panel;
};

} // namespace runscope
