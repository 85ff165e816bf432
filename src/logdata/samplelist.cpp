/*
 * Keeps a channel's values in its own vector and its seconds and milliseconds in shared vectors,
 * copied on write: ownStamps runs before every change that reaches the stamps. shareSecondsWith
 * merges equal seconds of two lists into one store.
 */
#include "samplelist.h"

#include <cassert>
#include <cstring>

namespace runscope {

SampleList::SampleList(std::initializer_list<SampleData> samples)
{
    // reserve creates the stamp stores, so the push_back calls that follow find them unshared and
    // copy nothing.
    reserve(samples.size());
    for (const SampleData &s : samples)
        push_back(s);
}

SampleList::SampleList(std::size_t count)
    : m_values(count), m_seconds(std::make_shared<StampSeconds>(count)), m_millis(std::make_shared<StampMillis>(count))
{
}

SampleList::SampleList(std::vector<double> values, std::shared_ptr<StampSeconds> seconds,
                       std::shared_ptr<StampMillis> millis)
    : m_values(std::move(values)), m_seconds(std::move(seconds)), m_millis(std::move(millis))
{
    assert(m_seconds && m_millis && m_seconds->size() == m_values.size() && m_millis->size() == m_values.size());
}

void SampleList::ownStamps()
{
    // Copied before a change when another list shares them: a change to one channel never
    // shows in another.
    if (!m_seconds || m_seconds.use_count() > 1)
        m_seconds = m_seconds ? std::make_shared<StampSeconds>(*m_seconds) : std::make_shared<StampSeconds>();
    if (!m_millis || m_millis.use_count() > 1)
        m_millis = m_millis ? std::make_shared<StampMillis>(*m_millis) : std::make_shared<StampMillis>();
}

void SampleList::push_back(const SampleData &sample)
{
    ownStamps();
    m_values.push_back(sample.value);
    m_seconds->push_back(sample.seconds);
    m_millis->push_back(sample.millis);
}

void SampleList::reserve(std::size_t count)
{
    // A reserve on shared stamps detaches them too, at the cost of a copy.
    ownStamps();
    m_values.reserve(count);
    m_seconds->reserve(count);
    m_millis->reserve(count);
}

bool SampleList::shareSecondsWith(const SampleList &other)
{
    // Already one store, two null stores included.
    if (m_seconds == other.m_seconds)
        return true;
    if (!m_seconds || !other.m_seconds || m_seconds->size() != other.m_seconds->size())
        return false;
    if (!m_seconds->empty() &&
        std::memcmp(m_seconds->data(), other.m_seconds->data(), m_seconds->size() * sizeof(std::int32_t)) != 0)
        return false;
    // Same length and same bytes: this list drops its own seconds and takes the other's; its
    // millis stay its own.
    m_seconds = other.m_seconds;
    return true;
}

} // namespace runscope
