#pragma once
// The run workspace without a screen: graph windows are bare canvases of one drawing-area
// size, compare windows bare compositions of the same size. Used by runscope-cli and tests;
// it owns its workspace and closes every window before the workspace goes.

#include "workspace.h"

#include <QSize>

#include <functional>
#include <map>
#include <memory>

namespace runscope {

class OffscreenFrame : public WorkspaceFrame {
public:
    OffscreenFrame(RunWindowContext context, QSize size);
    ~OffscreenFrame() override;

    RunWorkspace &workspace() { return *m_workspace; }
    // Applied to every new graph window before the tree shows its channels (runscope-cli
    // gives all sixteen channels the profile's colours, listed in the tree or not).
    void SetWindowSetup(std::function<void(GraphCanvas &)> setup) { m_setup = std::move(setup); }
    // Closes every window (the graph windows' last calls reach the tree).
    void CloseAll();

    // --- WorkspaceFrame ---
    GraphCanvas &CreateGraphWindow(WindowId id, GraphWindowHost &host, const QString &caption) override;
    CompareComposition &CreateCompareWindow(WindowId id, CompareHost &host, const QString &caption) override;
    void PlaceWindow(WindowId id) override;
    void CloseWindow(WindowId id) override;
    void SizeGraphArea(WindowId id, QSize size) override;

private:
    QSize m_size;
    std::function<void(GraphCanvas &)> m_setup;
    std::unique_ptr<RunWorkspace> m_workspace;
    std::map<WindowId, std::unique_ptr<GraphCanvas>> m_graphs;
    std::map<WindowId, std::unique_ptr<CompareComposition>> m_compares;
};

} // namespace runscope
