#pragma once
// Positions become pixels by cutting toward zero, in every pass alike, so lines, bands and
// decorations meet at the same columns.

#include <cmath>

namespace runscope {

inline int CutToPixel(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace runscope
