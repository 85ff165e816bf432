/*
 * Chooses lanes with a segment tree over the lane slots: each leaf summarises one lane, each inner
 * node merges its two children, and choose walks down from the root to the leftmost qualifying
 * leaf. start and end rewrite one leaf and its ancestors in O(log capacity). grow doubles the
 * capacity and rebuilds the tree, so the capacity stays a power of two.
 */
#include "lanetable.h"

#include <algorithm>

namespace runscope {

// Example: zero-length lanes that ended at 5 and 7 give range 5..7, which qualifies at t = 7
// because the lane at 5 differs from t; a range of 7..7 at t = 7 fails unless a lane has ended
// with some length.
bool LaneTable::qualifies(const Node &node, std::int32_t t)
{
    // Some zero-length lane qualifies unless every one of them ended at t.
    return node.ended || (node.zeroLow <= node.zeroHigh && (node.zeroLow != t || node.zeroHigh != t));
}

LaneTable::Node LaneTable::leaf(std::size_t lane) const
{
    Node node;
    if (lane >= m_lanes.size())
        return node;
    const Lane &l = m_lanes[lane];
    // A running lane, like a padding slot past the last lane, gives the empty node, which never
    // qualifies.
    if (l.end == -1)
        return node;
    if (l.start == l.end)
        node.zeroLow = node.zeroHigh = l.end;
    else
        node.ended = true;
    return node;
}

void LaneTable::update(std::size_t lane)
{
    std::size_t i = m_capacity + lane;
    m_tree[i] = leaf(lane);
    for (i /= 2; i >= 1; i /= 2) {
        const Node &a = m_tree[2 * i];
        const Node &b = m_tree[2 * i + 1];
        m_tree[i] = Node{a.ended || b.ended, std::min(a.zeroLow, b.zeroLow), std::max(a.zeroHigh, b.zeroHigh)};
    }
}

void LaneTable::grow()
{
    // The first growth gives 16 leaves; doubling keeps the count a power of two.
    m_capacity = std::max<std::size_t>(16, m_capacity * 2);
    m_tree.assign(2 * m_capacity, Node{});
    for (std::size_t lane = 0; lane < m_lanes.size(); ++lane)
        m_tree[m_capacity + lane] = leaf(lane);
    for (std::size_t i = m_capacity - 1; i >= 1; --i) {
        const Node &a = m_tree[2 * i];
        const Node &b = m_tree[2 * i + 1];
        m_tree[i] = Node{a.ended || b.ended, std::min(a.zeroLow, b.zeroLow), std::max(a.zeroHigh, b.zeroHigh)};
    }
}

std::size_t LaneTable::choose(std::int32_t t)
{
    // A qualifying root guarantees a qualifying leaf below it; the left child is preferred, so the
    // lowest-numbered lane is chosen.
    if (m_capacity > 0 && qualifies(m_tree[1], t)) {
        std::size_t i = 1;
        while (i < m_capacity)
            i = qualifies(m_tree[2 * i], t) ? 2 * i : 2 * i + 1;
        return i - m_capacity;
    }
    if (m_lanes.size() == m_capacity)
        grow();
    // A new lane is running, and the empty leaf already in the tree describes it.
    m_lanes.emplace_back(); // running: no update of the tree needed
    return m_lanes.size() - 1;
}

void LaneTable::start(std::size_t lane, std::int32_t t, std::uint32_t color)
{
    Lane &l = m_lanes[lane];
    l.start = t;
    l.end = -1;
    l.color = color;
    update(lane);
}

void LaneTable::end(std::size_t lane, std::int32_t t)
{
    m_lanes[lane].end = t;
    update(lane);
}

} // namespace runscope
