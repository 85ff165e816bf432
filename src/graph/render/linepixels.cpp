#include "linepixels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace runscope {

namespace {

enum Caps : int { kCapBegin = 1, kCapEnd = 2 };
enum Direction : int {
    kNoDirection = 0,
    kTopToBottom = 1,
    kBottomToTop = 2,
    kVerticalMask = 3,
    kLeftToRight = 4,
    kRightToLeft = 8,
    kHorizontalMask = 12,
};

struct Pixel {
    int x = INT_MIN, y = INT_MIN;
    bool operator==(const Pixel &) const = default;
};

constexpr int kLargestSide = 16384;

int swapCaps(int caps)
{
    return ((caps & kCapBegin) << 1) | ((caps & kCapEnd) >> 1);
}

// 16.16 quotient, truncated toward zero. Most steps go straight along an axis: no division
// for those.
int fixedDiv(int a, int b)
{
    return a == 0 ? 0 : static_cast<int>((static_cast<std::int64_t>(a) * 65536) / b);
}

// Steps along the longer axis of each step ("along") and follows the other one ("across")
// in 16.16 fixed point, from 26.6 end points, as the painter does. The state carried from
// step to step (the last pixel set and the direction) decides the pixel where steps meet.
template <typename PixelValue> class Stroke {
public:
    Stroke(const PixelTargetOf<PixelValue> &target, PixelValue color) : m_t(target), m_color(color) {}

    // A closed outline: its first step meets the pixel its last step ends on.
    void closeWith(QPoint from, QPoint to)
    {
        m_last = Pixel{}; // unknown, unless the last step sets a pixel
        const int x1 = from.x() * 64, y1 = from.y() * 64, x2 = to.x() * 64, y2 = to.y() * 64;
        if (std::abs(x2 - x1) < std::abs(y2 - y1))
            lastOf<true>(y1, x1, y2, x2);
        else if (x1 != x2)
            lastOf<false>(x1, y1, x2, y2);
    }

    void step(QPoint from, QPoint to, int caps)
    {
        int x1 = from.x() * 64, y1 = from.y() * 64, x2 = to.x() * 64, y2 = to.y() * 64;
        const bool vertical = std::abs(x2 - x1) < std::abs(y2 - y1);
        if (vertical)
            walk<true>(y1, x1, y2, x2, caps);
        else if (x1 != x2)
            walk<false>(x1, y1, x2, y2, caps);
        // else: the same point twice sets nothing and leaves the state as it was
    }

private:
    template <bool Vertical> static Pixel pixelAt(int along, int across)
    {
        return Vertical ? Pixel{across, along} : Pixel{along, across};
    }

    template <bool Vertical> void walk(int a1, int b1, int a2, int b2, int caps)
    {
        int dir = Vertical ? kTopToBottom : kLeftToRight;
        bool swapped = false;
        if (a1 > a2) {
            swapped = true;
            std::swap(a1, a2);
            std::swap(b1, b2);
            caps = swapCaps(caps);
            dir = Vertical ? kBottomToTop : kRightToLeft;
        }
        const int inc = fixedDiv(b2 - b1, a2 - a1);
        int b = b1 * 1024;
        // Turning straight back: the turn gets a cap of its own.
        if ((m_lastDir ^ (Vertical ? kVerticalMask : kHorizontalMask)) == dir)
            caps |= swapped ? kCapEnd : kCapBegin;
        if (caps & kCapBegin) {
            a1 -= 32;
            b -= inc >> 1;
        }
        if (caps & kCapEnd)
            a2 += 32;
        int a = (a1 + 32) >> 6;
        int end = (a2 + 32) >> 6;
        const int round = inc > 0 ? 32 : 0;
        const int lastAlong = Vertical ? m_last.y : m_last.x;
        if ((caps & kCapBegin) && lastAlong == a + 1)
            ++a;

        Pixel last = m_last;
        if (a != end) {
            b += ((a * 64) + round - a1) * inc >> 6;
            Pixel first = pixelAt<Vertical>(a, b >> 16);
            last = pixelAt<Vertical>(end - 1, (b + (end - a - 1) * inc) >> 16);
            if (swapped)
                std::swap(first, last);
            const bool axisAligned = std::abs(inc) < (1 << 14);
            if (m_last.x > INT_MIN) {
                const int ddx = std::abs(m_last.x - first.x), ddy = std::abs(m_last.y - first.y);
                if (first == m_last) {
                    // The pixel where the steps meet is set once.
                    if (swapped) {
                        --end;
                    } else {
                        ++a;
                        b += inc;
                    }
                } else if (m_lastDir != dir &&
                           ((axisAligned && m_lastAxisAligned && m_last.x != first.x && m_last.y != first.y) ||
                            ddx > 1 || ddy > 1)) {
                    // A hole at the corner: the step gets one more pixel.
                    if (swapped) {
                        ++end;
                    } else {
                        --a;
                        b -= inc;
                    }
                } else if (m_lastDir == dir && ddx <= 1 && ddy > 1) {
                    b += inc >> 1;
                    const int across = swapped ? (b >> 16) : ((b + (end - a - 1) * inc) >> 16);
                    (Vertical ? last.x : last.y) = across;
                }
            }
            m_lastDir = dir;
            m_lastAxisAligned = axisAligned;
            if (inc == 0) {
                run<Vertical>(a, end, b >> 16);
            } else {
                do {
                    plot(pixelAt<Vertical>(a, b >> 16));
                    b += inc;
                } while (++a < end);
            }
        }
        m_last = last;
    }

    // The pixel and direction a step without caps ends with, nothing drawn.
    template <bool Vertical> void lastOf(int a1, int b1, int a2, int b2)
    {
        const bool swapped = a1 > a2;
        if (swapped) {
            std::swap(a1, a2);
            std::swap(b1, b2);
        }
        const int inc = fixedDiv(b2 - b1, a2 - a1);
        int b = b1 * 1024;
        const int a = (a1 + 32) >> 6, end = (a2 + 32) >> 6;
        if (a == end)
            return;
        b += ((a * 64) + (inc > 0 ? 32 : 0) - a1) * inc >> 6;
        if (swapped) {
            m_last = pixelAt<Vertical>(a, b >> 16);
            m_lastDir = Vertical ? kBottomToTop : kRightToLeft;
        } else {
            m_last = pixelAt<Vertical>(end - 1, (b + (end - a - 1) * inc) >> 16);
            m_lastDir = Vertical ? kTopToBottom : kLeftToRight;
        }
        m_lastAxisAligned = std::abs(inc) < (1 << 14);
    }

    // A straight run along one axis: from `a` up to `end` (excluded), at `across`.
    template <bool Vertical> void run(int a, int end, int across)
    {
        const int limit = Vertical ? m_t.height : m_t.width;
        const int other = Vertical ? m_t.width : m_t.height;
        if (across < 0 || across >= other)
            return;
        end = std::max(end, a + 1); // the painter's loop sets its first pixel in any case
        a = std::max(a, 0);
        end = std::min(end, limit);
        if (a >= end)
            return;
        if (Vertical) {
            // Steps up and down one column cover each other: they are gathered into one
            // stretch and set once (every pixel gets the same colour, so the order of the
            // writes does not matter).
            if (m_column.open && across == m_column.x && a <= m_column.end && end >= m_column.begin) {
                m_column.begin = std::min(m_column.begin, a);
                m_column.end = std::max(m_column.end, end);
                return;
            }
            flushColumn();
            m_column = ColumnStretch{true, across, a, end};
        } else {
            PixelValue *row = m_t.bits + std::ptrdiff_t(across) * m_t.stride;
            std::fill(row + a, row + end, m_color);
        }
    }

public:
    void flushColumn()
    {
        if (!m_column.open)
            return;
        PixelValue *p = m_t.bits + std::ptrdiff_t(m_column.begin) * m_t.stride + m_column.x;
        for (int y = m_column.begin; y < m_column.end; ++y, p += m_t.stride)
            *p = m_color;
        m_column.open = false;
    }

private:
    void plot(Pixel p)
    {
        if (unsigned(p.x) < unsigned(m_t.width) && unsigned(p.y) < unsigned(m_t.height))
            m_t.bits[std::ptrdiff_t(p.y) * m_t.stride + p.x] = m_color;
    }

    struct ColumnStretch {
        bool open = false;
        int x = 0, begin = 0, end = 0; // rows begin .. end - 1, within the image
    };

    const PixelTargetOf<PixelValue> &m_t;
    PixelValue m_color;
    ColumnStretch m_column;
    Pixel m_last;
    int m_lastDir = kNoDirection;
    bool m_lastAxisAligned = false;
};

template <typename PixelValue>
bool DrawPolyline(const PixelTargetOf<PixelValue> &target, const QPoint *points, std::size_t count, PixelValue color)
{
    if (count < 2 || !target.bits)
        return count < 2;
    // The stepping is 16.16 fixed point in an int: beyond this the painter takes over.
    if (target.width > kLargestSide || target.height > kLargestSide)
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        const QPoint p = points[i];
        if (p.x() < 0 || p.x() > target.width || p.y() < 0 || p.y() > target.height)
            return false;
    }
    Stroke<PixelValue> stroke(target, color);
    // A polyline that ends where it starts is a closed outline: no caps, and its first
    // step meets the last one.
    const bool closed = points[0] == points[count - 1];
    int caps = closed ? 0 : kCapBegin;
    if (closed)
        stroke.closeWith(points[count - 2], points[count - 1]);
    for (std::size_t i = 1; i < count; ++i) {
        if (!closed && i == count - 1)
            caps |= kCapEnd;
        stroke.step(points[i - 1], points[i], caps);
        caps = 0;
    }
    stroke.flushColumn();
    return true;
}

} // namespace

bool DrawAliasedPolyline(const PixelTarget &target, const QPoint *points, std::size_t count, std::uint32_t color)
{
    return DrawPolyline(target, points, count, color);
}

bool DrawAliasedPolyline(const CoverageTarget &target, const QPoint *points, std::size_t count, std::uint8_t coverage)
{
    return DrawPolyline(target, points, count, coverage);
}

} // namespace runscope
