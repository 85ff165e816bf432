#pragma once
// Pixel counts for tests that look at drawn pictures (header only: the tests that use it
// link Qt Gui, the support library does not).

#include <QColor>
#include <QImage>

namespace runscope::test {

// How many pixels of the picture have exactly this colour.
inline int countColor(const QImage &image, QColor color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}

} // namespace runscope::test
