#pragma once
// The window's own drawing: title, grid and axis labels (and the overlap box) on the
// background and control bitmaps. User-interface thread; callers hold the layer locks.

#include "viewparams.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

namespace runscope {

// The run folder centred at the top (y = 10) on a near-white ground. The boxes of the
// texts are added to `boxes` when given.
void DrawTitle(QImage &control, const QString &title, std::vector<QRect> *boxes = nullptr);
// A line of text centred on the panel (the "no data" line of an empty run) on a near-white
// ground. Nothing for an empty text.
void DrawCentredLine(QImage &control, const QString &text, std::vector<QRect> *boxes = nullptr);
// Dotted grey grid lines on the background; H and W are the panel's size.
void DrawGrid(QImage &background, ViewParams view, int panelHeight, int panelWidth);
// Value labels right-aligned at the label column and time labels along the bottom.
// Nothing when either scale is 0. `panelHeight` places the rows as the grid does.
void DrawAxisLabels(QImage &target, const ViewParams &view, int panelHeight, bool transparentWhite,
                    std::vector<QRect> *boxes = nullptr);

// The label column: the right end of the value labels.
int ValueLabelColumn(const QImage &target, const ViewParams &view);

} // namespace runscope
