#pragma once
// The views a window has left behind through zooms, pans and scale commands, to step back
// and forth through them (Alt+Left and Alt+Right, the mouse's back and forward buttons).
// A new change after stepping back drops the views ahead, as a browser's history does.

#include "graph/render/viewparams.h"

#include <optional>
#include <vector>

namespace runscope {

class ViewHistory {
public:
    static constexpr std::size_t kLimit = 100;

    // The view changed from `before` to `after`; nothing when they are equal.
    void Record(const ViewParams &before, const ViewParams &after);
    // The view to go back to from `current` (which becomes the next forward step).
    std::optional<ViewParams> Back(const ViewParams &current);
    std::optional<ViewParams> Forward(const ViewParams &current);
    bool canGoBack() const { return !m_back.empty(); }
    bool canGoForward() const { return !m_forward.empty(); }

private:
    std::vector<ViewParams> m_back;
    std::vector<ViewParams> m_forward;
};

} // namespace runscope
