/*
 * Builds one run's graph window without a screen. The constructor joins modes, colour profile,
 * tree model and tree navigation into an OffscreenFrame and installs a window setup that applies
 * the chosen channels and colours before any caller-set setup. Open lists a folder in the tree and
 * opens its window through the workspace. Errors reaching the context's showError hook gather in
 * m_errors for PrintErrors.
 */
#include "runwindow.h"

#include "graph/canvas/graphcanvas.h"

#include <cstdio>

namespace runscope::cli {

OffscreenRunWindow::OffscreenRunWindow(const RenderOptions &o, UserPorts &ports,
                                       const std::function<void(RunWindowContext &)> &fill)
    : m_channels(o.channels), m_model(m_modes, m_profile), m_tree(m_model)
{
    m_modes.expertMode = o.expert;
    // showError is set before `fill` runs, so `fill` sees it and may replace it; the context is
    // then moved into the frame and is not used here again.
    RunWindowContext context{m_tree, ports, m_modes, m_keys, {}, {}, {}, {}, {}, {}, {}, {}};
    context.showError = [this](const QString &text) { m_errors.append(text); };
    if (fill)
        fill(context);
    m_frame = std::make_unique<OffscreenFrame>(std::move(context), o.size);
    // Before the tree shows its channels: those it does not list keep what is set here.
    m_frame->SetWindowSetup([this](GraphCanvas &canvas) {
        for (int c = 0; c < kChannelCount; ++c) {
            canvas.ShowChannel(c, m_channels.contains(c));
            canvas.SetChannelColor(c, m_profile.color[std::size_t(c)]);
        }
        if (m_setup)
            m_setup(canvas);
    });
    m_frame->workspace().SetAnnotationsKept(false);
    // The tree gets the workspace as its window operations only now, because the frame that owns
    // the workspace was created just above.
    m_tree.setWindowOps(&m_frame->workspace());
}

OffscreenRunWindow::~OffscreenRunWindow()
{
    // The windows' last calls reach the tree, which outlives them.
    m_frame.reset();
}

GraphCanvas *OffscreenRunWindow::Open(const QString &folder)
{
    // The run node is added for a fixed file name inside the folder. Its channel children are then
    // ticked or cleared from m_channels before the window opens, so the tree shows the same
    // channels as the setup hook.
    TreeNode *runNode = m_model.AddRunNode(folder + QStringLiteral("/Pump A.txt"));
    for (const auto &child : runNode->children)
        if (const auto *channel = child->record<TChildNodeData>())
            m_model.SetChannelShown(child.get(), m_channels.contains(channel->channel));
    RunWorkspace &workspace = m_frame->workspace();
    return workspace.canvas(workspace.OpenRunWindow(runNode));
}

void OffscreenRunWindow::PrintErrors() const
{
    for (const QString &e : m_errors)
        std::fprintf(stderr, "runscope-cli: %s\n", e.toLocal8Bit().constData());
}

} // namespace runscope::cli
