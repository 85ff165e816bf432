/*
 * Holds one graph window's run data, its layer stack and its view, and drives a drawing thread per
 * shown channel. A load (LoadRun, StartLoading or AdoptRun) ends in RunReady, which clears
 * m_notReady and asks for a full redraw. RequestRedraw accepts one request at a time through
 * m_busy and m_pending, either carrying it out at once or at the DrawTimer tick. FullRedraw hands
 * each shown channel fresh parameters with a new start token, then draws the decorations itself.
 * The threads report back through LayerFinished and a queued check; once every shown layer is
 * done, NotifyTimer leads to NotifyDrawingFinished. Close and ReleaseDrawing set m_closing first
 * so no pass starts, then shut the threads down and free the data.
 */
#include "graphcanvas.h"

#include "graph/render/decorations.h"
#include "graph/render/nodataline.h"
#include "graphdrawingthread.h"
#include "methoddrawingthread.h"

#include "logdata/backgroundload.h"
#include "logdata/runloader.h"

#include <QDir>
#include <QFontMetrics>

#include <cmath>

namespace runscope {

GraphCanvas::GraphCanvas(GraphWindowHost &host, QObject *parent) : QObject(parent), m_host(&host)
{
    // A channel's layer is drawn in the channel's colour alone: its coverage is enough.
    // The activities come in many colours.
    for (int c = 0; c < kChannelCount; ++c) {
        auto &layer = m_layers[idx(c)];
        const bool colors = c == chActivities;
        layer = std::make_unique<Layer>(colors ? Layer::Kind::Colors : Layer::Kind::Coverage);
        // Every image starts at 1x1; CarryOutRequest's size check forces a recalculation that
        // brings the background and control layers to the panel size.
        layer->image = colors ? NewLayerImage(1, 1, true) : NewCoverageImage(1, 1);
    }
    m_background.image = NewLayerImage(1, 1, false);
    m_background.content = m_background.image.rect();
    m_background.setVisible(true);
    m_control.image = NewLayerImage(1, 1, true);
    m_control.content = m_control.image.rect();
    m_control.setVisible(true);

    // Started by a deferred request; nothing else waits for a tick, so it is never restarted.
    DrawTimer.setInterval(10);
    DrawTimer.setSingleShot(true);
    // The timers' and the drawing threads' messages run under the guard of the window's actions.
    connect(&DrawTimer, &QTimer::timeout, this, [this] { guarded([this] { CarryOutPendingRequest(); }); });
    // Started only by CheckLayersFinishedNow. NotifyDrawingFinished stops it, so a direct
    // notification also cancels one that is still pending.
    NotifyTimer.setInterval(1);
    NotifyTimer.setSingleShot(true);
    connect(&NotifyTimer, &QTimer::timeout, this, [this] { guarded([this] { NotifyDrawingFinished(); }); });
    // Repeats every 100 ms while a background load runs, only to repaint the progress line;
    // LoadDone and Close stop it.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] { PostRepaint(); });
    // Queued, so a check emitted on a drawing thread runs here on this object's thread.
    connect(
        this, &GraphCanvas::LayersFinishedCheckWanted, this, [this] { guarded([this] { CheckLayersFinishedNow(); }); },
        Qt::QueuedConnection);
    connect(
        this, &GraphCanvas::RepaintWanted, this,
        [this] {
            // Cleared before LayersChanged goes out, so a repaint asked for while it is handled
            // posts a new one (see PostRepaint's exchange).
            m_repaintPosted.store(false);
            guarded([this] { Q_EMIT LayersChanged(); });
        },
        Qt::QueuedConnection);
}

GraphCanvas::~GraphCanvas()
{
    // Close returns at once when it has already run.
    Close();
}

// --- loading ---

void GraphCanvas::LoadRun(const QString &runFolder)
{
    // The loader tells the run record through the window's own host.
    RunLoader loader(m_run, *m_host);
    // Synchronous: the window becomes ready only when the loader marked the data loaded.
    loader.LoadRun(runFolder);
    if (m_run.dataLoaded)
        RunReady();
}

void GraphCanvas::StartLoading(const QString &runFolder, const RunFiles &files)
{
    // One background load at a time, and none once closing has begun.
    if (m_closing || m_load)
        return;
    // The loader tells the run record through the window's own host, in order, on this thread.
    m_load = std::make_unique<BackgroundRunLoad>(
        *m_host, runFolder, [this](const BackgroundRunLoad::Outcome &end) { LoadDone(end.run, end.error); }, files);
    m_progressTimer.start();
    PostRepaint();
}

void GraphCanvas::LoadDone(std::shared_ptr<RunData> run, std::exception_ptr error)
{
    // The load's thread has ended: letting go of it only joins it.
    m_load.reset();
    m_progressTimer.stop();
    if (run) {
        // The run is moved out of the shared record; resetting the pointer drops this side's hold
        // on it.
        m_run = std::move(*run);
        run.reset();
        if (m_run.dataLoaded)
            guarded([this] { RunReady(); });
    } else if (error) {
        // Rethrown inside guarded so the window's usual error handling shows it.
        guarded([&error] { std::rethrow_exception(error); });
    }
    PostRepaint();
    Q_EMIT LoadEnded(error != nullptr);
}

QString GraphCanvas::LoadProgressLine() const
{
    if (!m_load)
        return {};
    // Numbers traced: 180,000,000 bytes opened gives 180.0 MB, shown with no decimals as "180";
    // 4,500,000 gives "4.5". A share read of 0.42 gives "42".
    const QString text =
        m_load->statusText().isEmpty() ? QStringLiteral("Loading, please wait...") : m_load->statusText();
    const double megabytes = static_cast<double>(m_load->bytesOpened()) / 1e6;
    return QStringLiteral("%1  %2 % of %3 MB")
        .arg(text)
        .arg(static_cast<int>(m_load->shareRead() * 100.0))
        .arg(megabytes, 0, 'f', megabytes < 10 ? 1 : 0);
}

void GraphCanvas::PaintLoadProgress(QPainter &painter, const QRect &area) const
{
    const QString line = LoadProgressLine();
    if (line.isEmpty())
        return;
    // A line of text and a bar under it, in the middle of the window.
    const QFontMetrics metrics(painter.font());
    // At least 240 pixels or the text plus 20, but never wider than the area less 20: a 150-pixel
    // line in an 800-pixel area gives 240.
    const int width = std::min(area.width() - 20, std::max(240, metrics.horizontalAdvance(line) + 20));
    const QRect text(area.center().x() - width / 2, area.center().y() - metrics.height() - 4, width, metrics.height());
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignCenter, line);
    const QRect bar(text.left(), text.bottom() + 6, width, 8);
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    // The fill stays inside the 1-pixel frame: a 240-pixel bar half read fills (240 - 2) * 0.5 =
    // 119 pixels.
    const int filled = static_cast<int>((bar.width() - 2) * m_load->shareRead());
    painter.fillRect(QRect(bar.left() + 1, bar.top() + 1, filled, bar.height() - 2), QColor(0, 120, 215));
}

void GraphCanvas::AdoptRun(RunData run)
{
    m_run = std::move(run);
    m_run.dataLoaded = true;
    m_run.ensureAllSlots();
    RunReady();
}

void GraphCanvas::RunReady()
{
    // m_notReady is cleared before RequestRedraw, which drops every request while the window is
    // not ready.
    m_noDataLine = NoDataLine(m_run);
    m_events = ReadRunEvents(m_run);
    m_notReady = false;
    RequestRedraw(RedrawRequest::All().WithRecalc());
}

// --- panel ---

void GraphCanvas::SetPanelSize(QSize size)
{
    // The size is always recorded. While m_resizeGuard holds (until CarryOutRequest clears it),
    // later resizes of a burst only record it; the stale-size check there catches up.
    m_panelSize = size;
    if (m_resizeGuard)
        return;
    m_resizeGuard = true;
    UpdateFitScale();
    RequestRedraw(RedrawRequest::All().WithRecalc());
}

// --- redraw ---

void GraphCanvas::RequestRedraw(RedrawRequest request)
{
    // Not merged: a request waiting for the tick, or being carried out, is the only one.
    if (m_notReady || m_busy || m_pending || m_closing)
        return;
    // Set before cancelling or carrying out, so any request made meanwhile is dropped.
    m_busy = true;
    // A full redraw first makes running passes stop; their outcome is not reported.
    if (request.all)
        for (auto &thread : m_threads)
            if (thread)
                thread->CancelPass();
    m_request = request;
    // An immediate request runs now; a deferred one waits for the single-shot DrawTimer.
    if (request.immediate) {
        CarryOutRequest();
    } else {
        m_pending = true;
        DrawTimer.start();
    }
}

void GraphCanvas::CarryOutPendingRequest()
{
    // A no-op when nothing waits, so a manual call followed by a stale tick does nothing twice.
    if (!m_pending)
        return;
    DrawTimer.stop();
    m_pending = false;
    CarryOutRequest();
}

void GraphCanvas::CarryOutRequest()
{
    // A resize whose request was dropped must still bring the bitmaps to the panel size.
    const bool sizeStale = m_background.image.size() != m_panelSize && !m_panelSize.isEmpty();
    // Example: background still 1x1 with the panel at 800x600 forces both recalculation and a full
    // redraw, whatever the request asked.
    const bool recalc = m_request.recalc || sizeStale;
    const bool all = m_request.all || sizeStale;
    // The drawn view takes the requested one only here; one-channel redraws keep the view last
    // drawn.
    if (recalc || all)
        m_drawnView = m_requestedView;
    if (recalc) {
        UpdateFitScale();
        {
            // Each layer is resized under its own lock, which the painting and drawing code also
            // take.
            std::lock_guard lock(m_background.mutex);
            m_background.ensureSizeLocked(m_panelSize.width(), m_panelSize.height());
        }
        std::lock_guard lock(m_control.mutex);
        m_control.ensureSizeLocked(m_panelSize.width(), m_panelSize.height());
    }
    if (all)
        FullRedraw();
    else if (m_request.notifyOnly)
        NotifyDrawingFinished();
    // m_busy is cleared last, so new requests are accepted only after this one has ended.
    m_request = RedrawRequest{};
    m_resizeGuard = false;
    m_busy = false;
}

void GraphCanvas::DrawDecorations()
{
    const int W = m_panelSize.width();
    const int H = m_panelSize.height();
    {
        // Only the texts drawn last time hold pixels on the control layer.
        std::lock_guard lock(m_control.mutex);
        // Clears only the recorded boxes (texts drawn last time and DrawOnControl marks), not the
        // whole layer.
        ClearRects(m_control.image, m_controlBoxes);
        m_controlBoxes.clear();
        if (m_showDecorations) {
            DrawTitle(m_control.image, QDir::toNativeSeparators(m_run.runFolder), &m_controlBoxes);
            DrawAxisLabels(m_control.image, m_drawnView, H, true, &m_controlBoxes);
            DrawCentredLine(m_control.image, m_noDataLine, &m_controlBoxes);
        }
        QRect content;
        for (const QRect &box : m_controlBoxes)
            content |= box;
        // The content rectangle is the union of the new boxes, clipped to the image.
        m_control.content = content.intersected(m_control.image.rect());
    }
    std::lock_guard lock(m_background.mutex);
    // The refill also erases any overlap mark; ShowOverlap paints it again afterwards.
    m_background.image.fill(Qt::white);
    if (m_showDecorations)
        DrawGrid(m_background.image, m_drawnView, H, W);
}

void GraphCanvas::FullRedraw()
{
    // The threads start first: they draw while this thread writes the decorations.
    for (int c = 0; c < kChannelCount; ++c)
        StartLayer(c);
    DrawDecorations();
    if (GraphCanvas *other = m_host->otherRunWindow(); other && other != this)
        other->ShowOverlap(*this);
    PostRepaint();
}

bool GraphCanvas::StartLayer(int c)
{
    // False means no pass was started; callers then report the drawing finished themselves.
    if (m_notReady || m_closing)
        return false;
    auto &thread = m_threads[idx(c)];
    // A hidden channel's pass is cancelled, which hides its layer.
    if (!m_channelShown[idx(c)]) {
        if (thread)
            thread->CancelPass();
        return false;
    }
    EnsureThread(c);
    DrawingParameters p;
    p.color = m_channelColor[idx(c)];
    p.height = m_panelSize.height();
    p.width = m_panelSize.width();
    p.view = m_drawnView;
    // The activities layer ignores the vertical view: offset 0 and scale 1.
    if (c == chActivities) {
        p.view.yOffset = 0;
        p.view.yScale = 1.0;
    }
    // fetch_add returns the old value, so adding 1 gives the value now stored: with 3 stored, 4 is
    // stored and sent. LayerFinished accepts only reports carrying the stored token.
    p.token = m_startToken[idx(c)].fetch_add(1) + 1;
    thread->SetParametersAndWake(p);
    return true;
}

TDrawingThread *GraphCanvas::EnsureThread(int c)
{
    if (c < 0 || c >= kChannelCount || m_notReady || m_closing)
        return nullptr;
    auto &thread = m_threads[idx(c)];
    if (!thread) {
        DrawingThreadOwner &owner = *this;
        // Event markers are fixed when the thread is made, which is why they must be switched on
        // before the run is drawn.
        if (c == chActivities)
            thread = std::make_unique<TMethodDrawingThread>(*m_layers[idx(c)], owner, m_run.activities(),
                                                            m_showEventMarkers ? &m_events.markers : nullptr,
                                                            m_run.totalSeconds);
        else
            thread = std::make_unique<TGraphDrawingThread>(*m_layers[idx(c)], c, owner, m_run.samples(c));
        // Threads created after SetPassGate receive the same gate.
        if (m_passGate)
            thread->SetPassGate(m_passGate);
    }
    return thread.get();
}

void GraphCanvas::RedrawLayer(int channel)
{
    if (channel < 0 || channel >= kChannelCount)
        return;
    // Nothing started means nothing will report, so the finish is told at once.
    if (!StartLayer(channel))
        NotifyDrawingFinished();
    PostRepaint();
}

void GraphCanvas::DrawOnControl(const std::function<void(QImage &)> &draw, const std::vector<QRect> &marks)
{
    {
        std::lock_guard lock(m_control.mutex);
        draw(m_control.image);
        for (const QRect &mark : marks) {
            m_controlBoxes.push_back(mark);
            m_control.content |= mark.intersected(m_control.image.rect());
        }
        // A long drag leaves many boxes; their union is cleared as well.
        if (m_controlBoxes.size() > 256) {
            QRect all;
            for (const QRect &box : m_controlBoxes)
                all |= box;
            m_controlBoxes.assign(1, all);
        }
    }
    PostRepaint();
}

void GraphCanvas::ShowChannel(int channel, bool shown)
{
    if (channel < 0 || channel >= kChannelCount)
        return;
    m_channelShown[idx(channel)] = shown;
    if (!StartLayer(channel))
        NotifyDrawingFinished();
    PostRepaint();
}

void GraphCanvas::SetChannelColor(int channel, std::uint32_t color)
{
    if (channel < 0 || channel >= kChannelCount)
        return;
    m_channelColor[idx(channel)] = color;
    if (!StartLayer(channel))
        NotifyDrawingFinished();
}

void GraphCanvas::SetShowDecorations(bool on)
{
    m_showDecorations = on;
    RequestRedraw(RedrawRequest::All().Now());
}

void GraphCanvas::UpdateFitScale()
{
    // A zero x scale becomes 1.0 before use.
    if (m_requestedView.xScale == 0)
        m_requestedView.xScale = 1.0;
    // Seconds per pixel that fit the rest of the run: 3600 s, offset 0, 900 px wide gives 4.0.
    if (m_panelSize.width() > 0)
        m_fitXScale = (m_run.totalSeconds - m_requestedView.xOffset) / m_panelSize.width();
    if (GraphCanvas *other = m_host->otherRunWindow(); other && other != this)
        other->ShowOverlap(*this);
}

// --- view ---

void GraphCanvas::ScaleCommand(const ViewParams &view)
{
    // Scale commands are ignored while labels are being placed.
    if (m_host->labelMode())
        return;
    m_requestedView = view;
    RequestRedraw(RedrawRequest::All().WithRecalc().Now());
    Q_EMIT ViewChanged();
}

void GraphCanvas::ScaleOneToOne()
{
    ScaleCommand(kDefaultView);
}

void GraphCanvas::ScaleToFitWindow()
{
    ScaleCommand(FitWindowView(m_requestedView, m_run.totalSeconds, m_run.yRangeLow, m_run.yRangeHigh,
                               m_panelSize.width(), m_panelSize.height()));
}

void GraphCanvas::ScaleToMaxY()
{
    ScaleCommand(
        MaxYView(m_requestedView, m_run.totalSeconds, m_run.yRangeLow, m_panelSize.width(), m_panelSize.height()));
}

DataRect GraphCanvas::ViewRect() const
{
    // The control image is read under its lock because CarryOutRequest resizes it under the same
    // lock.
    std::lock_guard lock(m_control.mutex);
    return ViewRectOf(m_requestedView, m_control.image.width(), m_control.image.height());
}

void GraphCanvas::ShowOverlap(const GraphCanvas &other)
{
    const DataRect a = other.ViewRect();
    const DataRect b = ViewRect();
    DataRect c = b;
    bool taken = false, takenX = false;
    // Each edge of the other window's rectangle that falls strictly inside this one's replaces
    // that edge of c.
    if (b.bottom < a.bottom && a.bottom < b.top)
        c.bottom = a.bottom, taken = true;
    if (b.bottom < a.top && a.top < b.top)
        c.top = a.top, taken = true;
    if (b.left < a.left && a.left < b.right)
        c.left = a.left, taken = takenX = true;
    if (b.left < a.right && a.right < b.right)
        c.right = a.right, taken = takenX = true;
    // Only when this view is at least 20 data units wider or taller than the other's.
    const bool smaller = (b.right - b.left) - (a.right - a.left) >= 20 || (b.top - b.bottom) - (a.top - a.bottom) >= 20;
    // A mark is drawn only when at least one x edge fell inside.
    if (taken && smaller && takenX) {
        const ViewParams &v = m_requestedView;
        const int H = m_panelSize.height();
        // Data to pixels, truncated: offset 100, scale 2, t = 300 gives column 100. Rows are
        // flipped so larger values sit higher.
        auto col = [&](double t) { return static_cast<int>(std::trunc((t - v.xOffset) / v.xScale)); };
        auto row = [&](double value) { return static_cast<int>(std::trunc(H - (value - v.yOffset) / v.yScale)); };
        // The decorations are redrawn first, erasing the previous mark.
        DrawDecorations();
        {
            std::lock_guard lock(m_background.mutex);
            QPainter p(&m_background.image);
            p.fillRect(QRect(QPoint(col(double(c.left)), row(double(c.top))),
                             QPoint(col(double(c.right)) - 1, row(double(c.bottom)) - 1)),
                       ToQColor(kGridColor));
        }
        m_overlapShown = true;
        PostRepaint();
    } else if (m_overlapShown) {
        m_overlapShown = false;
        DrawDecorations();
        PostRepaint();
    }
}

// --- completion ---

void GraphCanvas::LayerFinished(int channel, std::uint64_t token)
{
    // A report of an older start of the layer does not count for the newest one.
    if (token != m_startToken[idx(channel)].load())
        return;
    // The finished token is stored before the done flag.
    m_finishedToken[idx(channel)].store(token);
    m_layerDone[idx(channel)].store(true);
}

void GraphCanvas::CheckLayersFinished()
{
    // Runs on a drawing thread; the queued connection moves the check to this object's thread.
    Q_EMIT LayersFinishedCheckWanted(QPrivateSignal());
}

void GraphCanvas::CheckLayersFinishedNow()
{
    // A check still queued when the window closed is dropped.
    if (m_closed)
        return;
    // Hidden channels do not count; any shown channel not done ends the check.
    for (int c = 0; c < kChannelCount; ++c)
        if (m_channelShown[idx(c)] && !m_layerDone[idx(c)].load())
            return;
    // The flags are reset for the next round before the notification is scheduled.
    for (auto &done : m_layerDone)
        done.store(false);
    if (!NotifyTimer.isActive())
        NotifyTimer.start();
}

void GraphCanvas::NotifyDrawingFinished()
{
    // Stopped first, so a direct call and a pending tick never both report.
    NotifyTimer.stop();
    if (m_closing)
        return;
    m_host->drawingFinished();
    Q_EMIT DrawingFinished();
}

void GraphCanvas::SetPassGate(PassGate *gate)
{
    m_passGate = gate;
    for (auto &thread : m_threads)
        if (thread)
            thread->SetPassGate(gate);
}

bool GraphCanvas::IsDrawingComplete() const
{
    if (m_notReady || m_pending || m_busy)
        return false;
    // A shown channel is complete only when its newest start token has been reported finished.
    for (int c = 0; c < kChannelCount; ++c)
        if (m_channelShown[idx(c)] && m_finishedToken[idx(c)].load() != m_startToken[idx(c)].load())
            return false;
    return true;
}

void GraphCanvas::LayerVisibilityChanged(int)
{
    PostRepaint();
}

void GraphCanvas::PostRepaint()
{
    // Only the first caller between deliveries posts; later ones, from any thread, fold into that
    // repaint.
    if (m_repaintPosted.exchange(true))
        return;
    Q_EMIT RepaintWanted(QPrivateSignal());
}

void GraphCanvas::DrawingThreadError(int channel, const QString &message)
{
    Q_UNUSED(channel);
    // Queued with the message captured by value, so the host shows it on this object's thread.
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            // Dropped if the window closed before delivery.
            if (!m_closed)
                guarded([&] { m_host->showError(message); });
        },
        Qt::QueuedConnection);
}

// --- closing ---

void GraphCanvas::StopDrawing()
{
    DrawTimer.stop();
    NotifyTimer.stop();
    for (auto &thread : m_threads) {
        if (thread) {
            // Shutdown joins the thread before reset destroys it.
            thread->Shutdown();
            thread.reset();
        }
    }
}

void GraphCanvas::ReleaseDrawing()
{
    // Set before the threads stop, so StartLayer and EnsureThread refuse from now on.
    m_closing = true; // nothing starts a pass from now on
    StopDrawing();
    for (auto &layer : m_layers) {
        std::lock_guard lock(layer->mutex);
        // Each channel image is freed under its layer's lock.
        layer->image = QImage();
        layer->content = QRect();
        layer->exact.clear();
    }
    m_run.releaseAll();
}

void GraphCanvas::Close()
{
    if (m_closed)
        return;
    // Both flags are set at once: later queued messages and new passes are all refused.
    m_closed = true;
    m_closing = true;
    // A load under way stops first; what it read goes with it.
    m_load.reset();
    m_progressTimer.stop();
    BusyScope busy(m_host->ports());
    m_host->ports().setStatusText(QStringLiteral("Freeing up memory, please wait..."));
    m_host->markNodeInactive(true);
    StopDrawing();
    m_run.releaseAll();
    m_run.labels.clear();
    // The busy state ends before the status returns to "Ready.".
    busy.end();
    m_host->ports().setStatusText(QStringLiteral("Ready."));
    // Last: the host may let go of itself when the run record forgets this window.
    m_host->windowClosed();
}

} // namespace runscope
