#pragma once
// One redraw request of a graph window (GraphCanvas::RequestRedraw): what to redraw and
// when. Written at the call site as
//   RedrawRequest::All().WithRecalc()        loading ended, the panel was resized (deferred)
//   RedrawRequest::All().WithRecalc().Now()  a scale command
//   RedrawRequest::All().Now()               decorations switched on or off
//   RedrawRequest::NotifyOnly()              only tell the compare windows (deferred)
// or with designated initialisers, e.g. RedrawRequest{.recalc = true}.

namespace runscope {

struct RedrawRequest {
    // Cancel the passes in progress, then redraw the decorations and every layer.
    bool all = false;
    // Carry it out at once instead of at the next DrawTimer tick.
    bool immediate = false;
    // Without `all`: only tell the compare windows that this window has drawn.
    bool notifyOnly = false;
    // Take the requested view, update the fit scale and size the bitmaps to the panel.
    bool recalc = false;

    static constexpr RedrawRequest All() { return {.all = true}; }
    static constexpr RedrawRequest NotifyOnly() { return {.notifyOnly = true}; }

    constexpr RedrawRequest WithRecalc() const
    {
        RedrawRequest r = *this;
        r.recalc = true;
        return r;
    }
    constexpr RedrawRequest Now() const
    {
        RedrawRequest r = *this;
        r.immediate = true;
        return r;
    }

    friend constexpr bool operator==(const RedrawRequest &, const RedrawRequest &) = default;
};

} // namespace runscope
