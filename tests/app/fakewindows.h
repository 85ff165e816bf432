#pragma once
// Window operations that record what the tree asks of its graph and compare windows.

#include "runtree.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace runscope::test {

struct FakeWindow {
    TViewNodeData *run = nullptr;
    int slot = 0;
    QString caption;
    std::map<int, bool> shown;
    std::map<int, std::uint32_t> colors;
    QString loadedFolder;
    bool dataLoaded = true;
    bool closed = false;
};

class FakeWindowOps : public RunWindowOps {
public:
    explicit FakeWindowOps(RunTree &tree) : m_tree(tree) {}

    static FakeWindow *fake(TMDIChild *w) { return reinterpret_cast<FakeWindow *>(w); }
    static TMDIChild *handle(FakeWindow *f) { return reinterpret_cast<TMDIChild *>(f); }

    TMDIChild *CreateRunWindow(TViewNodeData &run, int slot, const QString &caption) override
    {
        windows.push_back(std::make_unique<FakeWindow>());
        FakeWindow *f = windows.back().get();
        f->run = &run;
        f->slot = slot;
        f->caption = caption;
        f->dataLoaded = nextDataLoaded;
        log << QStringLiteral("create %1").arg(caption);
        return handle(f);
    }
    void ShowChannel(TMDIChild *w, int channel, bool shown) override { fake(w)->shown[channel] = shown; }
    void SetChannelColor(TMDIChild *w, int channel, std::uint32_t color) override { fake(w)->colors[channel] = color; }
    void LoadRun(TMDIChild *w, const QString &folder) override { fake(w)->loadedFolder = folder; }
    bool DataLoaded(TMDIChild *w) override { return fake(w)->dataLoaded; }
    void FocusWindow(TMDIChild *w) override { log << QStringLiteral("focus %1").arg(fake(w)->caption); }
    // Closing behaves as a graph window does: it marks its run inactive and clears its slot.
    void CloseWindow(TMDIChild *w) override
    {
        FakeWindow *f = fake(w);
        f->closed = true;
        log << QStringLiteral("close %1").arg(f->caption);
        m_tree.MarkNodeInactive(f->run->node, true);
        for (auto &slot : f->run->windows)
            if (slot == w)
                slot = nullptr;
    }
    void OpenCompareWindow(TCompareNodeData &c) override
    {
        c.window = reinterpret_cast<TCompareForm *>(&c);
        c.state = imgChannelShown;
        log << QStringLiteral("open %1").arg(c.name);
    }
    void FocusCompareWindow(TCompareForm *) override { log << QStringLiteral("focus compare"); }
    void CloseCompareWindow(TCompareForm *w) override
    {
        auto *c = reinterpret_cast<TCompareNodeData *>(w);
        log << QStringLiteral("close %1").arg(c->name);
    }
    void SetCompareCaption(TCompareForm *, const QString &caption) override { log << QStringLiteral("caption %1").arg(caption); }
    void ProcessEvents() override {}

    std::vector<std::unique_ptr<FakeWindow>> windows;
    QStringList log;
    bool nextDataLoaded = true;

private:
    RunTree &m_tree;
};

} // namespace runscope::test
