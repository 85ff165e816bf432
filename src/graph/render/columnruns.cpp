#include "columnruns.h"

#include <algorithm>

namespace runscope {

std::size_t CollapseColumnRuns(QPoint *points, std::size_t count)
{
    std::size_t out = 0;
    std::size_t i = 0;
    while (i < count) {
        // One run: points[i .. j) share a column.
        const int column = points[i].x();
        std::size_t j = i + 1;
        int top = points[i].y(), bottom = points[i].y();
        for (; j < count && points[j].x() == column; ++j) {
            top = std::min(top, points[j].y());
            bottom = std::max(bottom, points[j].y());
        }
        if (j - i <= 6) {
            // Nothing to gain; moved down as they are.
            for (std::size_t k = i; k < j; ++k)
                points[out++] = points[k];
            i = j;
            continue;
        }
        // Everything is read before the writes (at most six) can reach index i + 6.
        const QPoint first = points[i], second = points[i + 1];
        const QPoint beforeLast = points[j - 2], last = points[j - 1];
        // Turn at both extremes: the one the second point is not on comes first.
        QPoint turn1(column, top), turn2(column, bottom);
        if (second.y() == top)
            std::swap(turn1, turn2);
        points[out++] = first;
        points[out++] = second;
        if (turn1 != points[out - 1])
            points[out++] = turn1;
        if (turn2 != points[out - 1])
            points[out++] = turn2;
        points[out++] = beforeLast;
        points[out++] = last;
        i = j;
    }
    return out;
}

} // namespace runscope
