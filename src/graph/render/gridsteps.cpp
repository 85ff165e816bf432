/*
 * Picks the grid step in pixels by starting from a base step and doubling or halving it until it
 * lands in a target band. It then lists the row or column positions where the value or time is a
 * whole multiple of that step, shifted by the view's offset.
 */
#include "gridsteps.h"

#include <cmath>

namespace runscope {

namespace {
// A scale that is no usable divisor counts as 1 (the window replaces zero scales).
double usable(double s)
{
    return (std::isfinite(s) && s > 0) ? s : 1.0;
}

double positiveMod(double a, double p)
{
    // fmod keeps the sign of `a`, so a negative remainder is moved up by one step.
    double m = std::fmod(a, p);
    if (m < 0)
        m += p;
    // Adding p to a tiny negative remainder can round to p itself; that is taken as 0.
    if (m >= p)
        m = 0;
    return m;
}
} // namespace

double ValueGridPixels(double s)
{
    s = usable(s);
    double p;
    if (s >= kCoarseScale) {
        // For s = 0.5 this starts at 200 pixels and is halved to 100; for s = 2 it starts at 50
        // and stays there.
        p = 100.0 / s;
        while (p > 100)
            p /= 2;
        while (p < 50)
            p *= 2;
    } else {
        // For s = 0.1 this starts at 10 pixels and doubles to 80; fine scales have no upper bound.
        p = 1.0 / s;
        while (p < 50)
            p *= 2;
    }
    return p;
}

double TimeGridPixels(double s, double coarseFrom)
{
    s = usable(s);
    double q;
    if (s >= coarseFrom) {
        q = 60.0 / s;
        while (q > 60)
            q /= 2;
        while (q < 50)
            q *= 2;
    } else {
        q = 1.0 / s;
        while (q < 50)
            q *= 2;
    }
    return q;
}

std::vector<double> GridRows(const ViewParams &view, int height)
{
    const double ys = usable(view.yScale);
    const double p = ValueGridPixels(ys);
    // The offset expressed in pixels, reduced to one step, shifts the bottom row off the panel's
    // edge.
    const double m = positiveMod(view.yOffset / ys, p);
    std::vector<double> rows;
    for (double f = height + m; f > 0; f -= p)
        rows.push_back(f);
    return rows;
}

std::vector<double> GridColumns(const ViewParams &view, int width, double coarseFrom)
{
    const double xs = usable(view.xScale);
    const double q = TimeGridPixels(xs, coarseFrom);
    std::vector<double> cols;
    // The first column is the offset's remainder in pixels, so every column falls on a multiple of
    // the time step.
    for (double r = positiveMod(-view.xOffset / xs, q); r < width; r += q)
        cols.push_back(r);
    return cols;
}

} // namespace runscope
