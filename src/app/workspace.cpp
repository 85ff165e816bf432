/*
 * Keeps one Entry per window id, holding the window's host, its graph canvas or compare
 * composition, and its restored annotations. Opening creates the host first, then asks the frame
 * for the widget, places it and tells the frame the window is complete. The frame later calls
 * WindowGone, which drops the entry and everything it owns. A run loads either synchronously or in
 * the background, and in both cases the annotations come back once it is in. A finished drawing is
 * handed to every compare composition.
 */
#include "workspace.h"

#include "graph/canvas/graphcanvas.h"
#include "graph/compare/comparecomposition.h"

#include "base/guarded.h"

#include <QCoreApplication>
#include <QPointer>

#include <vector>

namespace runscope {

void WorkspaceFrame::ProcessEvents()
{
    QCoreApplication::processEvents();
}

RunWorkspace::RunWorkspace(RunWindowContext context, WorkspaceFrame &frame, QObject *parent)
    : QObject(parent), m_ctx(std::move(context)), m_frame(frame)
{
}

RunWorkspace::~RunWorkspace() = default;

WindowId RunWorkspace::CreateRunWindow(TViewNodeData &run, int, const QString &caption)
{
    // Ids count up from 1 and are never reused, so the id of a window that has gone finds nothing.
    const auto id = static_cast<WindowId>(++m_lastId);
    Entry entry;
    entry.host = std::make_unique<RunWindowHost>(*this, run, id);
    RunWindowHost &host = *entry.host;
    // The host sits behind a unique_ptr, so the reference taken above stays valid after the entry
    // moves into the map.
    m_entries.emplace(id, std::move(entry));
    // The frame receives the host by reference, so the host must already be in place; operator[]
    // finds the entry just placed.
    m_entries[id].canvas = &m_frame.CreateGraphWindow(id, host, caption);
    m_frame.PlaceWindow(id);
    m_frame.WindowOpened(id);
    return id;
}

void RunWorkspace::OpenCompareWindow(TCompareNodeData &record)
{
    const auto id = static_cast<WindowId>(++m_lastId);
    Entry entry;
    entry.compareHost = std::make_unique<CompareWindowHost>(*this, record, id);
    CompareWindowHost &host = *entry.compareHost;
    m_entries.emplace(id, std::move(entry));
    CompareComposition &composition =
        m_frame.CreateCompareWindow(id, host, record.node ? record.node->text : record.name);
    m_entries[id].composition = &composition;
    // The record points at its window and is On before the window is placed and opened.
    record.window = id;
    record.state = NodeState::On;
    m_frame.PlaceWindow(id);
    // Open comes before WindowOpened, which the frame takes to mean the window is complete.
    composition.Open();
    m_frame.WindowOpened(id);
}

WindowId RunWorkspace::OpenRunWindow(TreeNode *runNode, bool second)
{
    // No window opens during shutdown; otherwise the tree picks or reuses one.
    if (!runNode || m_ctx.tree.shuttingDown())
        return WindowId::None;
    return m_ctx.tree.GetRunWindow(runNode, second);
}

void RunWorkspace::SetCompareCaption(WindowId window, const QString &caption)
{
    // Only compare windows take a caption here; a graph window's id is ignored.
    if (composition(window))
        m_frame.SetCaption(window, caption);
}

GraphCanvas *RunWorkspace::canvas(WindowId window) const
{
    const auto it = m_entries.find(window);
    // A compare entry has no canvas, so its id also gives nullptr here.
    return it == m_entries.end() ? nullptr : it->second.canvas;
}

CompareComposition *RunWorkspace::composition(WindowId window) const
{
    const auto it = m_entries.find(window);
    return it == m_entries.end() ? nullptr : it->second.composition;
}

CompareWindowHost *RunWorkspace::compareHost(WindowId window) const
{
    const auto it = m_entries.find(window);
    return it == m_entries.end() ? nullptr : it->second.compareHost.get();
}

void RunWorkspace::ShowChannel(WindowId window, int channel, bool shown)
{
    if (GraphCanvas *c = canvas(window))
        c->ShowChannel(channel, shown);
}

void RunWorkspace::SetChannelColor(WindowId window, int channel, std::uint32_t color)
{
    if (GraphCanvas *c = canvas(window))
        c->SetChannelColor(channel, color);
}

void RunWorkspace::LoadRun(WindowId window, const QString &folder)
{
    GraphCanvas *c = canvas(window);
    if (!c)
        return;
    if (m_loadInBackground) {
        // Each background load connects its own end handler; the tree learns of the end later,
        // through LoadEnded.
        connect(c, &GraphCanvas::LoadEnded, this, [this, window](bool thrown) { LoadEnded(window, thrown); });
        c->StartLoading(folder);
        return;
    }
    c->LoadRun(folder);
    // The run is loaded on return, so the annotations can come back at once.
    RestoreAnnotations(window);
}

void RunWorkspace::LoadEnded(WindowId window, bool thrown)
{
    // Runs from the window's own event, not under a handler of the tree: errors are shown here.
    RunGuarded(m_ctx.ports, [&] {
        RestoreAnnotations(window);
        // Annotations come back even after a thrown load, but only a clean load reaches the tree.
        // The signal goes out in both cases.
        if (!thrown)
            m_ctx.tree.RunLoadEnded(window);
    });
    Q_EMIT loadEnded(window);
}

bool RunWorkspace::AnyLoading() const
{
    for (const auto &[id, entry] : m_entries)
        if (entry.canvas && entry.canvas->loading())
            return true;
    return false;
}

void RunWorkspace::RestoreAnnotations(WindowId window)
{
    // The labels and areas pinned on the run before come back once it has loaded.
    GraphCanvas *c = canvas(window);
    const auto it = m_entries.find(window);
    if (!c || !m_annotationsKept || it == m_entries.end() || !c->dataLoaded() || c->notReady())
        return;
    // Replaces any annotations object the entry held before. A window that is still loading or not
    // ready returned above.
    it->second.annotations = std::make_unique<RunAnnotations>(*c, m_ctx.ports, m_annotationFolder);
    it->second.annotations->Restore();
}

bool RunWorkspace::Loading(WindowId window)
{
    const GraphCanvas *c = canvas(window);
    return c && c->loading();
}

RunAnnotations *RunWorkspace::annotations(WindowId window) const
{
    const auto it = m_entries.find(window);
    return it == m_entries.end() ? nullptr : it->second.annotations.get();
}

bool RunWorkspace::DataLoaded(WindowId window)
{
    const GraphCanvas *c = canvas(window);
    return c && c->dataLoaded();
}

void RunWorkspace::FocusWindow(WindowId window)
{
    // Unknown or gone ids are ignored, so the frame is never asked about them.
    if (m_entries.count(window))
        m_frame.FocusWindow(window);
}

void RunWorkspace::CloseWindow(WindowId window)
{
    if (m_entries.count(window))
        m_frame.CloseWindow(window);
}

void RunWorkspace::ProcessEvents()
{
    m_frame.ProcessEvents();
}

void RunWorkspace::WindowGone(WindowId window)
{
    // Destroys the entry's hosts and annotations; an unknown id changes nothing.
    m_entries.erase(window);
}

void RunWorkspace::GraphDrawn(WindowId window)
{
    if (const GraphCanvas *drawn = canvas(window)) {
        // A compare window may close while another composes.
        std::vector<QPointer<CompareComposition>> compares;
        // Collected first, so a compare window closing inside MemberDrawn, which erases it from
        // m_entries, neither disturbs this loop nor leaves a dangling pointer, since the QPointer
        // turns null.
        for (const auto &[id, entry] : m_entries)
            if (entry.composition)
                compares.emplace_back(entry.composition);
        for (const auto &c : compares)
            if (c)
                c->MemberDrawn(drawn);
    }
    // Emitted even when the id names no graph window.
    Q_EMIT drawingFinished(window);
}

} // namespace runscope
