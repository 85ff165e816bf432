#include "rundata.h"

#include <cassert>

namespace runscope {

namespace {
const SampleList kNoSamples;
const ActivityList kNoActivities;
} // namespace

bool RunData::hasSlot(int channel) const
{
    if (channel == chActivities)
        return m_activities.has_value();
    return channel >= 0 && channel < kChannelCount && m_samples[channel].has_value();
}

const SampleList &RunData::samples(int channel) const
{
    if (!isSampleChannel(channel) || !m_samples[channel])
        return kNoSamples;
    return *m_samples[channel];
}

const ActivityList &RunData::activities() const
{
    return m_activities ? *m_activities : kNoActivities;
}

SampleList &RunData::newSampleList(int channel)
{
    assert(isSampleChannel(channel));
    m_samples[channel].emplace();
    return *m_samples[channel];
}

ActivityList &RunData::newActivityList()
{
    m_activities.emplace();
    return *m_activities;
}

SampleList &RunData::sampleListForWriting(int channel)
{
    assert(isSampleChannel(channel));
    if (!m_samples[channel])
        m_samples[channel].emplace();
    return *m_samples[channel];
}

ActivityList &RunData::activityListForWriting()
{
    if (!m_activities)
        m_activities.emplace();
    return *m_activities;
}

void RunData::ensureAllSlots()
{
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (ch != chActivities && !m_samples[ch])
            m_samples[ch].emplace();
    if (!m_activities)
        m_activities.emplace();
}

void RunData::emptyAllSlots()
{
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (ch != chActivities)
            m_samples[ch].emplace();
    m_activities.emplace();
}

data_point_label &LabelStore::add(data_point_label label)
{
    m_labels.push_back(std::make_unique<data_point_label>(std::move(label)));
    return *m_labels.back();
}

void RunData::releaseAll()
{
    for (auto &slot : m_samples)
        slot.reset();
    m_activities.reset();
    labels.clear();
}

std::size_t RunData::sampleCount() const
{
    std::size_t n = 0;
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (ch != chActivities && m_samples[ch])
            n += m_samples[ch]->size();
    return n;
}

} // namespace runscope
