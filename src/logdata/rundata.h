#pragma once
// The in-memory model of one run: sixteen channel series, the activity list, the user's
// labels and the run values. Filled once by the loader on the user-interface thread;
// afterwards drawing threads read the series without locks (nothing changes them).

#include "channels.h"
#include "samplelist.h"

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace runscope {

inline constexpr std::uint32_t kActivityColorA = 0x85AAAA;
inline constexpr std::uint32_t kActivityColorB = 0xB2A386;

// One job of the command log.
struct TaskData {
    QString name; // Latin-1 text from between the quotes
    std::int32_t start = 0;
    std::int32_t end = -1;   // -1 while no end line has been seen
    std::uint32_t color = 0; // 0x00BBGGRR
    std::int32_t lane = 0;
    std::array<QString, 16> info; // the reader fills entries 8 and 9 only
};

// A text the user pins to a point of a channel.
struct data_point_label {
    double value = 0.0;
    std::int32_t seconds = 0;
    QString text;
    bool above = false;
};

// The user's labels of a window in the order they were added. Each label keeps its
// address for as long as it is in the store (the drawing threads hold pointers to it);
// adding never moves one. User-interface thread only.
class LabelStore {
public:
    data_point_label &add(data_point_label label);
    bool empty() const { return m_labels.empty(); }
    std::size_t size() const { return m_labels.size(); }
    data_point_label &back() { return *m_labels.back(); }
    const data_point_label &operator[](std::size_t i) const { return *m_labels[i]; }
    // Releases the most recent label; its address is invalid afterwards.
    void dropLast() { m_labels.pop_back(); }
    void clear() { m_labels.clear(); }

private:
    std::vector<std::unique_ptr<data_point_label>> m_labels;
};

using ActivityList = std::vector<TaskData>;

class RunData {
public:
    // --- series slots (0..15, slot 13 holds activities) ---
    // A slot is absent until a reader or the loader creates its list.
    bool hasSlot(int channel) const;
    // Samples of a sample channel; an empty list when the slot is absent.
    const SampleList &samples(int channel) const;
    const ActivityList &activities() const;
    // Puts a new empty list into the slot (replacing any earlier one) and returns it.
    SampleList &newSampleList(int channel);
    ActivityList &newActivityList();
    // Mutable access to an existing list (readers append to what they created).
    SampleList &sampleListForWriting(int channel);
    ActivityList &activityListForWriting();
    // Every absent slot gets an empty list.
    void ensureAllSlots();
    // Every slot, activities included, gets a new empty list.
    void emptyAllSlots();
    // Frees everything; all slots absent again.
    void releaseAll();
    // Number of samples in every slot except the activities.
    std::size_t sampleCount() const;
    // Lets the channels whose logs read the very same seconds share them (one copy each).
    void shareEqualSeconds();
    // The bytes the samples hold: values and stamps (shared ones once).
    std::size_t sampleBytes() const;
    // The bytes the loaded run holds: the samples and the activities with their texts.
    std::size_t heldBytes() const;

    // --- run values ---
    QString runFolder; // without trailing separator
    std::int32_t timeBase = 0;
    // The date of the clock time `timeBase` stands for, when the log that set it writes dates.
    std::optional<QDate> startDate;
    // The channel's reader counted a stamp from 500 ms on as the next second (the pump,
    // temperature and autosampler logs); the pressure and flow logs drop the milliseconds.
    std::array<bool, kChannelCount> roundedStamps{};
    std::int32_t totalSeconds = 0;
    std::int32_t missingPercent = -1;
    bool dataLoaded = false;
    bool continueLoading = true;

    // Initial ranges the loader hands to the graph window.
    double yRangeLow = -22;
    double yRangeHigh = 389;
    std::int32_t timeRangeLow = 0;
    std::int32_t timeRangeHigh = 0;

    // The user's labels in the order they were added. Released only after the drawing
    // threads that draw them have stopped.
    LabelStore labels;

private:
    std::array<std::optional<SampleList>, kChannelCount> m_samples;
    std::optional<ActivityList> m_activities;
};

} // namespace runscope
