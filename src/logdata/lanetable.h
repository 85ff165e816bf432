#pragma once
// The rows of the activity band while the command log is read: per lane the start and end
// of its most recent job (end -1 while it runs) and its colour. Choosing a lane for a new
// job takes the first lane, in lane order, whose job has ended, passing over a lane whose
// job started and ended at this very second (its zero-length band would be hidden).
// The choice costs O(log lanes) whatever the lanes hold, so a line starting tens of
// thousands of jobs at once reads in time proportional to its length.

#include "rundata.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace runscope {

class LaneTable {
public:
    struct Lane {
        std::int32_t start = 0;
        std::int32_t end = -1; // -1: its job still runs
        std::uint32_t color = kActivityColorB;
    };

    // The lane for a job starting at second t; a new lane (running, colour B) is appended
    // when none qualifies.
    std::size_t choose(std::int32_t t);
    // Records a job started in `lane` at t with `color`.
    void start(std::size_t lane, std::int32_t t, std::uint32_t color);
    // Records the end of the lane's job at t (the lane's start stays).
    void end(std::size_t lane, std::int32_t t);

    const Lane &operator[](std::size_t lane) const { return m_lanes[lane]; }
    std::size_t size() const { return m_lanes.size(); }

private:
    // Per subtree of lanes: whether one has ended with a job of some length, and the range of
    // seconds of the ended zero-length ones (empty when low > high).
    struct Node {
        bool ended = false;
        std::int32_t zeroLow = std::numeric_limits<std::int32_t>::max();
        std::int32_t zeroHigh = std::numeric_limits<std::int32_t>::min();
    };
    static bool qualifies(const Node &node, std::int32_t t);
    Node leaf(std::size_t lane) const;
    void update(std::size_t lane);
    void grow();

    std::vector<Lane> m_lanes;
    std::vector<Node> m_tree; // a complete binary tree over m_capacity leaves, root at 1
    std::size_t m_capacity = 0;
};

} // namespace runscope
