#pragma once
// What a drawing pass is given: colour, bitmap size and view. `token` identifies the
// start of a layer so that a report from an older pass is not taken for the newest.

#include "viewparams.h"

#include <cstdint>

namespace runscope {

struct DrawingParameters {
    std::uint32_t color = 0; // 0x00BBGGRR
    int height = 0;
    int width = 0;
    ViewParams view;
    std::uint64_t token = 0;
};

enum class PassOutcome {
    Completed, // drawn; the layer is shown
    Nothing,   // nothing to draw (empty, or all outside the band); the layer stays hidden
    Cancelled, // abandoned; the layer stays hidden and nothing is reported
};

} // namespace runscope
