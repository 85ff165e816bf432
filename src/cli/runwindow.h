#pragma once
// One run's graph window for render, interact and report ticket: the run listed in a run
// tree and opened as selecting its node does, in a run workspace without a screen, at the
// options' size with its decorations on. The window shows the channels the options choose
// (ticked in the tree; the channels the tree does not list as well), all sixteen in the
// colour profile's colours.

#include "renderoptions.h"

#include "app/offscreenframe.h"
#include "app/profile.h"
#include "app/treemodel.h"
#include "app/treenavigation.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace runscope {
class GraphCanvas;
}

namespace runscope::cli {

class OffscreenRunWindow {
public:
    // `ports` answers the window's questions and outlives this; `fill` adds the frame's
    // pointer hooks (modes, read-out, colour picks) to the context. The drawing threads'
    // errors gather in errors().
    OffscreenRunWindow(const RenderOptions &o, UserPorts &ports,
                       const std::function<void(RunWindowContext &)> &fill = {});
    ~OffscreenRunWindow();

    // Also applied to the window before it loads.
    void SetWindowSetup(std::function<void(GraphCanvas &)> setup) { m_setup = std::move(setup); }
    // Lists `folder` in the tree and selects its run: the window opens and loads the run
    // (what loading throws comes through). The window, loaded or not; nullptr when it has
    // closed again (a run the loader refuses).
    GraphCanvas *Open(const QString &folder);

    const QStringList &errors() const { return m_errors; }
    // Prints each drawing error as "runscope-cli: <text>" on stderr.
    void PrintErrors() const;

private:
    StartupModes m_modes;
    const ColorProfile m_profile = ColorProfile::Defaults();
    QList<int> m_channels;
    RunTreeModel m_model;
    RunTreeNavigation m_tree;
    const KeyState m_keys;
    QStringList m_errors;
    std::function<void(GraphCanvas &)> m_setup;
    std::unique_ptr<OffscreenFrame> m_frame;
};

} // namespace runscope::cli
