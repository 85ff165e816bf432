#pragma once
// A graph window's core with its pointer controller over a synthetic run, drawn once.

#include "graph/pointer/pointercontroller.h"
#include "graphtestutil.h"

#include <gtest/gtest.h>

#include <optional>

namespace runscope::test {

struct Pointed {
    StandaloneGraphHost host;
    GraphCanvas canvas{host};
    PointerController pointer{canvas};

    Pointed(RunData run, std::initializer_list<int> shown, QSize size = QSize(400, 300),
            std::optional<ViewParams> view = std::nullopt)
    {
        canvas.SetPanelSize(size);
        for (int c : shown) {
            canvas.ShowChannel(c, true);
            canvas.SetChannelColor(c, 0x0000FF);
        }
        canvas.AdoptRun(std::move(run));
        if (view)
            canvas.SetRequestedView(*view);
        settle();
    }
    const ViewParams &view() const { return canvas.requestedView(); }
    // Carries out a deferred request and waits for every layer.
    void settle() { EXPECT_TRUE(waitDrawn(canvas)); }
    // Sets a view as a redraw with recalculation would take it.
    void showView(const ViewParams &v)
    {
        canvas.SetRequestedView(v);
        canvas.RequestRedraw(RedrawRequest::All().WithRecalc().Now());
        settle();
    }
};

inline constexpr PointerModifiers kNone{};
inline constexpr PointerModifiers kShift{true, false, false};
inline constexpr PointerModifiers kCtrl{false, true, false};
inline constexpr PointerModifiers kAlt{false, false, true};

} // namespace runscope::test
