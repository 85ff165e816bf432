/*
 * Keeps two stacks of views. Record pushes the old view onto the back stack and clears the forward
 * stack. Back and Forward each pop one stack and push the current view onto the other.
 */
#include "viewhistory.h"

namespace runscope {

void ViewHistory::Record(const ViewParams &before, const ViewParams &after)
{
    if (before == after)
        return;
    m_back.push_back(before);
    // Past kLimit, the oldest view (the front) is dropped.
    if (m_back.size() > kLimit)
        m_back.erase(m_back.begin());
    m_forward.clear();
}

std::optional<ViewParams> ViewHistory::Back(const ViewParams &current)
{
    if (m_back.empty())
        return std::nullopt;
    const ViewParams view = m_back.back();
    m_back.pop_back();
    m_forward.push_back(current);
    return view;
}

std::optional<ViewParams> ViewHistory::Forward(const ViewParams &current)
{
    if (m_forward.empty())
        return std::nullopt;
    const ViewParams view = m_forward.back();
    m_forward.pop_back();
    m_back.push_back(current);
    return view;
}

} // namespace runscope
