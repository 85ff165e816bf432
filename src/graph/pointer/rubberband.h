#pragma once
// The rubber band of a left drag on the control layer: a dotted rectangle drawn in
// exclusive-or mode (drawing it again erases it) with the time span centred under it and
// the value span right of it, black on transparent white. User-interface thread; the
// caller holds the control layer's lock.

#include "graph/render/viewparams.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace runscope {

// The rectangle with corners (x0, y0) and (x1, y1): left/top the smaller, right/bottom
// the larger coordinate; width = right - left, height = bottom - top.
struct BandRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    static BandRect Between(int x0, int y0, int x1, int y1);
    friend bool operator==(const BandRect &, const BandRect &) = default;
};

// The span texts: FormatSeconds of the width in seconds (rounded, halves to even) and the
// height in value units with the pattern "#.00".
QString BandTimeText(const BandRect &band, const ViewParams &view);
QString BandValueText(const BandRect &band, const ViewParams &view);

// What one drawing of the band put on the layer, to erase it with the next.
struct BandMarks {
    BandRect rect;
    QRect timeBox;
    QRect valueBox;
    // Every box the drawing touched, for the layer's next full clear.
    std::vector<QRect> touched() const;
};

// Toggles the dotted outline of `band` (exclusive-or: twice leaves the layer as it was).
void XorFocusRect(QImage &layer, const BandRect &band);
// Draws the band with its texts; returns what it drew.
BandMarks DrawBand(QImage &layer, const BandRect &band, const ViewParams &view);
// Erases what DrawBand drew.
void EraseBand(QImage &layer, const BandMarks &marks);

} // namespace runscope
