/*
 * Keeps each channel's sample list and the activity list in optional slots, so an absent slot
 * stays distinct from an empty one, while readers get shared empty lists for absent slots. The
 * new… calls replace a slot; the …ForWriting calls create one only when absent. The byte counts
 * walk every slot and count a stamp store or an activity text once per address, since lists can
 * share them after shareEqualSeconds.
 */
#include "rundata.h"

#include <cassert>
#include <set>

namespace runscope {

namespace {
// Returned for absent slots, so callers always get a readable reference; static storage keeps it
// valid.
const SampleList kNoSamples;
const ActivityList kNoActivities;
} // namespace

bool RunData::hasSlot(int channel) const
{
    // The activity channel has no sample slot; its presence is that of the activity list.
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
    // emplace destroys any earlier list in the slot, so references to that list become invalid.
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

// Unlike ensureAllSlots, emplace here also replaces lists that are present, discarding their
// samples.
void RunData::emptyAllSlots()
{
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (ch != chActivities)
            m_samples[ch].emplace();
    m_activities.emplace();
}

// Each label lives in its own heap block, so when the vector grows only the pointers move and the
// returned reference stays valid.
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

void RunData::shareEqualSeconds()
{
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (!isSampleChannel(ch) || !m_samples[ch] || m_samples[ch]->empty())
            continue;
        // Tries the earlier channels in order and stops at the first one for which
        // shareSecondsWith reports true.
        for (int other = 0; other < ch; ++other)
            if (isSampleChannel(other) && m_samples[other] && m_samples[ch]->shareSecondsWith(*m_samples[other]))
                break;
    }
}

namespace {
// A null string counts nothing; for example, capacity 10 counts 16 + 11 × 2 = 38 bytes.
std::size_t stringBytes(const QString &text)
{
    // Qt's shared header, the characters and the terminating zero.
    return text.isNull() ? 0 : 16 + (std::size_t(text.capacity()) + 1) * sizeof(QChar);
}
} // namespace

std::size_t RunData::sampleBytes() const
{
    std::size_t bytes = 0;
    // A stamp store shared by several lists is counted once: insert reports false for an address
    // already seen.
    std::set<const void *> stamps;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        if (!isSampleChannel(ch) || !m_samples[ch])
            continue;
        const SampleList &list = *m_samples[ch];
        bytes += list.valueBytes();
        if (const StampSeconds *seconds = list.secondsStore(); seconds && stamps.insert(seconds).second)
            bytes += seconds->capacity() * sizeof(std::int32_t);
        if (const StampMillis *millis = list.millisStore(); millis && stamps.insert(millis).second)
            bytes += millis->capacity() * sizeof(std::uint16_t);
    }
    return bytes;
}

std::size_t RunData::heldBytes() const
{
    std::size_t bytes = sampleBytes();
    if (m_activities) {
        // Texts shared between jobs are counted once.
        std::set<const void *> texts;
        // Counts the vector's whole capacity, the room reserved and not only the entries in use.
        bytes += m_activities->capacity() * sizeof(TaskData);
        for (const TaskData &task : *m_activities) {
            // Strings that share data have the same constData pointer, so each buffer is counted
            // once.
            if (texts.insert(task.name.constData()).second)
                bytes += stringBytes(task.name);
            for (const QString &info : task.info)
                if (!info.isNull() && texts.insert(info.constData()).second)
                    bytes += stringBytes(info);
        }
    }
    return bytes;
}

} // namespace runscope
