#pragma once
// The graph window without its widget: the run's data, the layer stack, the view, the
// redraw machinery that hands the view to the drawing threads, and the bookkeeping of
// completed layers. TMDIChild shows it on screen; runscope-cli render and tests use it
// directly. Qt Core and Gui only. User-interface thread, except where noted.

#include "drawingthread.h"
#include "graph/render/layer.h"
#include "graph/render/viewparams.h"
#include "graphwindowhost.h"
#include "redrawrequest.h"
#include "runevents.h"

#include "base/guarded.h"
#include "logdata/rundata.h"
#include "logdata/runfiles.h"

#include <QObject>
#include <QPainter>
#include <QSize>
#include <QTimer>

#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace runscope {

class BackgroundRunLoad;

class GraphCanvas : public QObject, private DrawingThreadOwner {
    Q_OBJECT
public:
    // The host must outlive the canvas (or be replaced with SetHost).
    explicit GraphCanvas(GraphWindowHost &host, QObject *parent = nullptr);
    ~GraphCanvas() override;

    void SetHost(GraphWindowHost &host) { m_host = &host; }
    GraphWindowHost &host() const { return *m_host; }

    // --- loading ---
    // Loads the run folder through the loader; ends by making the window ready and
    // asking for a deferred full redraw with recalculation.
    void LoadRun(const QString &runFolder);
    // The same load in the background (backgroundload.h): returns at once; the window shows
    // a progress line meanwhile, draws once the whole run has loaded and then sends
    // LoadEnded. An error the loader threw is shown as the window shows errors. Closing the
    // window stops the load and frees what was read. `files` (outliving the load) answers
    // where the logs are.
    void StartLoading(const QString &runFolder, const RunFiles &files = diskRunFiles());
    // A background load is under way.
    bool loading() const { return m_load != nullptr; }
    // The progress line of a background load ("Loading Pump A.txt, please wait...  42 % of
    // 180 MB"); empty when none runs.
    QString LoadProgressLine() const;
    // Paints the progress line, if any, over `area`.
    void PaintLoadProgress(QPainter &painter, const QRect &area) const;
    // Takes a run that is already loaded (tests, benchmarks) and proceeds as LoadRun's end.
    void AdoptRun(RunData run);
    bool dataLoaded() const { return m_run.dataLoaded; }
    bool notReady() const { return m_notReady; }
    const RunData &run() const { return m_run; }
    // The run's error-log entries and their markers, read when the run became ready.
    const RunEvents &events() const { return m_events; }

    // --- panel ---
    // ImagePanelResize: records the panel's size; a burst of resizes yields one redraw.
    void SetPanelSize(QSize size);
    QSize PanelSize() const { return m_panelSize; }

    // --- redraw ---
    // The one entry to redraw. Dropped while the run is not ready or another request
    // waits or is being carried out; a deferred one is carried out at the next DrawTimer tick.
    void RequestRedraw(RedrawRequest request);
    // A request waiting for the DrawTimer tick is carried out now; nothing else happens.
    // For callers with no burst of requests to gather (the command line).
    void CarryOutPendingRequest();
    void ShowChannel(int channel, bool shown);
    bool ChannelShown(int channel) const { return m_channelShown[idx(channel)]; }
    void SetChannelColor(int channel, std::uint32_t color);
    std::uint32_t ChannelColor(int channel) const { return m_channelColor[idx(channel)]; }
    void SetShowDecorations(bool on);
    // The run's error entries as markers under the job band. The window shows them; the
    // command line's render and interact draw the picture without them. Set before the run
    // is drawn.
    void SetShowEventMarkers(bool on) { m_showEventMarkers = on; }
    bool ShowDecorations() const { return m_showDecorations; }

    // --- view ---
    const ViewParams &requestedView() const { return m_requestedView; }
    void SetRequestedView(const ViewParams &view) { m_requestedView = view; }
    const ViewParams &drawnView() const { return m_drawnView; }
    double fitXScale() const { return m_fitXScale; }
    void ScaleOneToOne();
    void ScaleToFitWindow();
    void ScaleToMaxY();
    DataRect ViewRect() const;
    // Marks on this window's background where `other` (the run's other window) looks.
    void ShowOverlap(const GraphCanvas &other);
    bool overlapShown() const { return m_overlapShown; }

    // --- pictures ---
    // Paints the visible layers in their on-screen order. Skips a layer whose pass is
    // running, so painting never waits for a drawing thread.
    void PaintLayers(QPainter &painter) const;
    // Draws each shown channel layer at (0, 0) onto `target` in channel order 0..15.
    void ComposeLayers(QImage &target) const;
    // Flattens onto the background and returns that picture: channel layers in channel
    // order (visible ones for copying, shown ones for printing), then the control layer.
    // The background stays flattened until the next full redraw.
    enum class FlattenFor { Copy, Print };
    QImage FlattenLayers(FlattenFor purpose);
    // A copy of one layer as 32-bit pixels (tests): 0..15 channels, 16 background, 17 control.
    static constexpr int kBackgroundLayer = 16;
    static constexpr int kControlLayer = 17;
    QImage LayerImage(int layer) const;
    bool LayerVisible(int channel) const { return m_layers[idx(channel)]->visible(); }

    // --- labels and pointer marks ---
    // The window's labels; each is also in its channel thread's list.
    LabelStore &labels() { return m_run.labels; }
    const LabelStore &labels() const { return m_run.labels; }
    // The drawing thread of a channel, created (waiting) when the channel has none yet;
    // nullptr while the window is not ready or closing.
    TDrawingThread *EnsureThread(int channel);
    // Redraws one channel's layer with the drawn view (a label was added or removed);
    // tells the compare windows at once when nothing was started.
    void RedrawLayer(int channel);
    // Draws on the control layer under its lock. `marks` are the boxes the drawing may
    // touch: the next full redraw clears them with the decorations.
    void DrawOnControl(const std::function<void(QImage &)> &draw, const std::vector<QRect> &marks);
    // A label was pinned, edited or removed by the user: LabelsChanged goes out.
    void NoteLabelsChanged() { Q_EMIT LabelsChanged(); }

    // --- completion ---
    void NotifyDrawingFinished();
    // No request waits and every shown channel has finished its newest pass.
    bool IsDrawingComplete() const;
    TDrawingThread *DrawingThread(int channel) const { return m_threads[idx(channel)].get(); }
    // The timers run only while there is something to do: an idle window runs none.
    bool DrawTimerActive() const { return DrawTimer.isActive(); }
    bool NotifyTimerActive() const { return NotifyTimer.isActive(); }
    // Tests: every pass of this window's drawing threads, present and future, waits at
    // `gate` before drawing (nullptr: none). The gate must outlive the threads.
    void SetPassGate(PassGate *gate);

    // --- closing ---
    // FormClose: stops and joins every drawing thread, then frees the run's data.
    void Close();
    // For a caller that has taken its picture and draws nothing more (the command line,
    // before it writes the picture): stops and joins the drawing threads and frees the
    // layers of the channels and the run's data, so that writing the picture does not add
    // to what drawing held. Pictures already taken stay valid; Close still follows.
    void ReleaseDrawing();
    bool closing() const { return m_closing; }

Q_SIGNALS:
    // Something on a layer changed: repaint.
    void LayersChanged();
    // All shown layers are drawn (after NotifyTimer).
    void DrawingFinished();
    // The requested view changed through a scale command.
    void ViewChanged();
    // The user pinned, edited or removed a label (not sent for labels put back on opening).
    void LabelsChanged();
    // A background load has ended: the window is ready when its data loaded. `thrown`: the
    // loader threw an error (shown already) rather than ending its reading.
    void LoadEnded(bool thrown);
    // Sent by the drawing threads, delivered queued on this object's thread. Their
    // receivers are made once, on this thread: nothing built on a drawing thread travels
    // through Qt's event queue, whose locking ThreadSanitizer cannot see.
    void RepaintWanted(QPrivateSignal);
    void LayersFinishedCheckWanted(QPrivateSignal);

private:
    // Stops the draw timers and shuts the drawing threads down (closing, releasing).
    void StopDrawing();
    // A message from a timer or a drawing thread, under the guard of the window's actions.
    template <class F> void guarded(F &&handler) { RunGuarded(m_host->ports(), handler); }
    // DrawingThreadOwner: called on drawing threads; each posts to this object's thread.
    void LayerFinished(int channel, std::uint64_t token) override;
    void CheckLayersFinished() override;
    void LayerVisibilityChanged(int channel) override;
    void DrawingThreadError(int channel, const QString &message) override;

    static std::size_t idx(int channel) { return static_cast<std::size_t>(channel); }
    void RunReady();
    void LoadDone(std::shared_ptr<RunData> run, std::exception_ptr error);
    void CarryOutRequest();
    void FullRedraw();
    void DrawDecorations();
    bool StartLayer(int channel);
    void UpdateFitScale();
    void CheckLayersFinishedNow();
    void ScaleCommand(const ViewParams &view);
    void PostRepaint();

    GraphWindowHost *m_host;
    RunData m_run;
    QSize m_panelSize;

    std::array<std::unique_ptr<Layer>, kChannelCount> m_layers;
    Layer m_background{false};
    Layer m_control{true};
    std::vector<QRect> m_controlBoxes; // the texts on the control layer; under its lock
    mutable QImage m_screenPicture;    // the layers composed for painting (PaintLayers)
    RunEvents m_events;
    QString m_noDataLine; // shown on the grid of a run that holds nothing
    std::array<std::unique_ptr<TDrawingThread>, kChannelCount> m_threads;

    ViewParams m_requestedView = kDefaultView;
    ViewParams m_drawnView = kDefaultView;
    double m_fitXScale = 1.0;
    std::array<bool, kChannelCount> m_channelShown{};
    std::array<std::uint32_t, kChannelCount> m_channelColor{};
    std::array<std::atomic<bool>, kChannelCount> m_layerDone{};
    std::array<std::atomic<std::uint64_t>, kChannelCount> m_startToken{};
    std::array<std::atomic<std::uint64_t>, kChannelCount> m_finishedToken{};
    bool m_showDecorations = false;
    bool m_notReady = true;
    bool m_closing = false;
    bool m_closed = false;
    bool m_overlapShown = false;

    // Redraw state.
    bool m_busy = false;
    bool m_pending = false;
    RedrawRequest m_request; // the one taken, until it is carried out
    bool m_resizeGuard = false;
    bool m_showEventMarkers = false;
    std::atomic<bool> m_repaintPosted{false};
    PassGate *m_passGate = nullptr;

    // Single shot: DrawTimer runs while a deferred request waits, NotifyTimer from the
    // completion of all shown layers to the notification.
    QTimer DrawTimer;
    QTimer NotifyTimer;
    // Repaints the progress line while a background load runs.
    QTimer m_progressTimer;
    std::unique_ptr<BackgroundRunLoad> m_load; // last: stopped before the rest goes
};

} // namespace runscope
