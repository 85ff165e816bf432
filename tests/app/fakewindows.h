/*
 * Stands in for the graph and compare windows that the tree navigation drives, writing each
 * request into a plain text log that tests can compare. Graph windows are kept in creation order
 * and never removed, so their ids stay stable. Compare windows are tracked only by name, under an
 * id derived from the compare number. Closing a graph window calls back into the RunTreeNavigation
 * this object was built with. nextDataLoaded must be set before a window is created to affect that
 * window.
 */
#pragma once
// Window operations that record what the tree asks of its graph and compare windows.

#include "app/treenavigation.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace runscope::test {

struct FakeWindow {
    WindowId id = WindowId::None;
    TViewNodeData *run = nullptr;
    // The slot number passed by the caller when the window was made; it is stored and never read
    // here.
    int slot = 0;
    QString caption;
    std::map<int, bool> shown;
    std::map<int, std::uint32_t> colors;
    QString loadedFolder;
    bool dataLoaded = true;
    // Set on close instead of erasing the entry, so later windows keep their ids.
    bool closed = false;
};

class FakeWindowOps : public RunWindowOps {
public:
    explicit FakeWindowOps(RunTreeNavigation &tree) : m_tree(tree) {}

    // The window with the id; graph windows are numbered from 1, compare windows from 1001.
    FakeWindow *fake(WindowId id) const
    {
        const auto n = static_cast<std::size_t>(id);
        // Id 0, and any id above the number of windows created, gives nullptr. FocusWindow and
        // CloseWindow rely on this to treat an id as a compare window.
        return n >= 1 && n <= windows.size() ? windows[n - 1].get() : nullptr;
    }

    WindowId CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) override
    {
        windows.push_back(std::make_unique<FakeWindow>());
        FakeWindow *f = windows.back().get();
        // The id is the new vector size, so the first window is 1 and index id minus 1 finds it
        // again.
        f->id = static_cast<WindowId>(windows.size());
        f->run = &run;
        f->slot = slot;
        f->caption = caption;
        // Read once at creation; changing nextDataLoaded later leaves existing windows as they
        // are.
        f->dataLoaded = nextDataLoaded;
        log << QStringLiteral("create %1").arg(caption);
        return f->id;
    }
    void ShowChannel(WindowId w, int channel, bool shown) override { fake(w)->shown[channel] = shown; }
    void SetChannelColor(WindowId w, int channel, std::uint32_t color) override { fake(w)->colors[channel] = color; }
    void LoadRun(WindowId w, const QString &folder) override { fake(w)->loadedFolder = folder; }
    bool DataLoaded(WindowId w) override { return fake(w)->dataLoaded; }
    void FocusWindow(WindowId w) override
    {
        if (FakeWindow *f = fake(w))
            log << QStringLiteral("focus %1").arg(f->caption);
        else
            log << QStringLiteral("focus %1").arg(compareName(w));
    }
    // Closing behaves as a graph window does: it marks its run inactive and its run forgets it.
    void CloseWindow(WindowId w) override
    {
        FakeWindow *f = fake(w);
        if (!f) {
            log << QStringLiteral("close %1").arg(compareName(w));
            return;
        }
        f->closed = true;
        log << QStringLiteral("close %1").arg(f->caption);
        // The run is marked inactive before the tree is told that the window closed.
        m_tree.MarkNodeInactive(f->run->node, true);
        m_tree.WindowClosed(w);
    }
    void OpenCompareWindow(TCompareNodeData &c) override
    {
        // For example, compare number 2 gets id 1002. Reopening the same compare reuses its id and
        // overwrites its name entry.
        c.window = static_cast<WindowId>(1000 + c.number);
        c.state = NodeState::On;
        compares[c.window] = c.name;
        log << QStringLiteral("open %1").arg(c.name);
    }
    void SetCompareCaption(WindowId, const QString &caption) override
    {
        log << QStringLiteral("caption %1").arg(caption);
    }
    void ProcessEvents() override {}

    QString compareName(WindowId w) const
    {
        const auto it = compares.find(w);
        // Ids never opened through OpenCompareWindow are logged as "?".
        return it == compares.end() ? QStringLiteral("?") : it->second;
    }

    std::vector<std::unique_ptr<FakeWindow>> windows;
    std::map<WindowId, QString> compares;
    QStringList log;
    bool nextDataLoaded = true;

private:
    RunTreeNavigation &m_tree;
};

} // namespace runscope::test
