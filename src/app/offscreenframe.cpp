/*
 * Serves the workspace's window operations with in-memory canvases and compositions, kept in two
 * maps keyed by WindowId. Each new window gets the one fixed size. Closing takes a window out of
 * its map before telling it to close and before telling the workspace its id is gone, so calls
 * made during Close no longer find it.
 */
#include "offscreenframe.h"

#include "graph/canvas/graphcanvas.h"
#include "graph/compare/comparecomposition.h"

#include <vector>

namespace runscope {

OffscreenFrame::OffscreenFrame(RunWindowContext context, QSize size)
    : m_size(size), m_workspace(std::make_unique<RunWorkspace>(std::move(context), *this))
{
}

OffscreenFrame::~OffscreenFrame()
{
    // Windows close here, while m_workspace still exists, so their last calls reach a living
    // workspace.
    CloseAll();
}

void OffscreenFrame::CloseAll()
{
    // Ids are copied first because CloseWindow erases from the maps being walked; compare windows
    // close before graph windows.
    std::vector<WindowId> open;
    for (const auto &[id, c] : m_compares)
        open.push_back(id);
    for (const auto &[id, g] : m_graphs)
        open.push_back(id);
    for (const WindowId id : open)
        CloseWindow(id);
}

GraphCanvas &OffscreenFrame::CreateGraphWindow(WindowId id, GraphWindowHost &host, const QString &)
{
    auto canvas = std::make_unique<GraphCanvas>(host);
    canvas->SetPanelSize(m_size);
    // The setup runs before the canvas is stored and returned, so the workspace gets it already
    // set up.
    if (m_setup)
        m_setup(*canvas);
    return *m_graphs.emplace(id, std::move(canvas)).first->second;
}

CompareComposition &OffscreenFrame::CreateCompareWindow(WindowId id, CompareHost &host, const QString &)
{
    auto composition = std::make_unique<CompareComposition>(host);
    composition->SetPictureSize(m_size);
    return *m_compares.emplace(id, std::move(composition)).first->second;
}

void OffscreenFrame::PlaceWindow(WindowId id)
{
    // Only graph windows get decorations; placing a compare window does nothing.
    if (const auto it = m_graphs.find(id); it != m_graphs.end())
        it->second->SetShowDecorations(true);
}

void OffscreenFrame::CloseWindow(WindowId id)
{
    if (const auto it = m_graphs.find(id); it != m_graphs.end()) {
        std::unique_ptr<GraphCanvas> canvas = std::move(it->second);
        m_graphs.erase(it);
        canvas->Close();
        canvas.reset();
    } else if (const auto c = m_compares.find(id); c != m_compares.end()) {
        std::unique_ptr<CompareComposition> composition = std::move(c->second);
        m_compares.erase(c);
        composition->Close();
        composition.reset();
    } else {
        return;
    }
    // An id that matches no window returns early, so the workspace hears of each closed window
    // once.
    m_workspace->WindowGone(id);
}

void OffscreenFrame::SizeGraphArea(WindowId id, QSize size)
{
    if (const auto it = m_graphs.find(id); it != m_graphs.end())
        it->second->SetPanelSize(size);
}

} // namespace runscope
