/*
 * Converts between a canvas's LabelStore and PinnedLabel records. A label's channel is the one
 * whose drawing thread holds that very label object. Restoring adds to the store first and then to
 * the thread, and takes the store entry back when the thread refuses it. Clearing takes labels off
 * the end of the store one at a time. Both redraw only the channels they changed.
 */
#include "canvasannotations.h"

#include "graph/canvas/drawingthread.h"
#include "graph/canvas/graphcanvas.h"

#include <set>

namespace runscope {

std::vector<PinnedLabel> pinnedLabelsOf(const GraphCanvas &canvas)
{
    std::vector<PinnedLabel> pinned;
    const LabelStore &labels = canvas.labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const data_point_label &label = labels[i];
        for (int c = 0; c < kChannelCount; ++c) {
            const TDrawingThread *thread = canvas.DrawingThread(c);
            // Compared by address: the thread must return this same object, not an equal one. A
            // label that no thread holds is left out.
            if (thread && thread->FindLabel(label) == &label) {
                pinned.push_back({c, label.seconds, label.value, label.text, label.above});
                break;
            }
        }
    }
    return pinned;
}

int restorePinnedLabels(GraphCanvas &canvas, const std::vector<PinnedLabel> &labels)
{
    if (canvas.notReady() || canvas.closing())
        return 0;
    std::set<int> touched;
    int pinned = 0;
    for (const PinnedLabel &l : labels) {
        // The activities channel and channels without samples cannot carry a label.
        if (l.channel < 0 || l.channel >= kChannelCount || l.channel == chActivities ||
            canvas.run().samples(l.channel).empty())
            continue;
        TDrawingThread *thread = canvas.EnsureThread(l.channel);
        if (!thread)
            continue;
        LabelStore &store = canvas.labels();
        data_point_label &stored = store.add({l.value, l.seconds, l.text, l.above});
        // A refused label is dropped again, so that every stored label stays held by a thread.
        if (!thread->AddLabel(&stored)) {
            store.dropLast();
            continue;
        }
        touched.insert(l.channel);
        ++pinned;
    }
    // Each changed channel is redrawn once, after all of its labels are in.
    for (const int c : touched)
        canvas.RedrawLayer(c);
    return pinned;
}

bool clearPinnedLabels(GraphCanvas &canvas)
{
    LabelStore &labels = canvas.labels();
    if (labels.empty())
        return false;
    std::set<int> touched;
    while (!labels.empty()) {
        const data_point_label *last = &labels.back();
        bool removed = false;
        for (int c = 0; c < kChannelCount && !removed; ++c) {
            TDrawingThread *thread = canvas.DrawingThread(c);
            // Only the store's last label is offered to each thread.
            if (thread && thread->RemoveLastLabel(last)) {
                touched.insert(c);
                removed = true;
            }
        }
        // Labels come off their threads' lists from the end, in the order they were pinned;
        // one that no thread gives back is left in place rather than freed under a thread.
        if (!removed)
            break;
        labels.dropLast();
    }
    for (const int c : touched)
        canvas.RedrawLayer(c);
    // Sent even when the loop stopped early, because some labels may already be gone.
    canvas.NoteLabelsChanged();
    return true;
}

} // namespace runscope
