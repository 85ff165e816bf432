#pragma once
// What a graph window needs from the program around it: the user ports (status bar, cursor,
// questions), the run's tree record (channel sources and captions, hint and colour, the
// run's other window, activation marks), the compare windows and the label mode.
// The main window gives each graph window its own host (one per run window).
// StandaloneGraphHost serves a window created on its own, outside any run tree (the graph
// layer's tests and the benchmarks).
// User-interface thread only.

#include "logdata/channels.h"
#include "logdata/loadhooks.h"
#include "logdata/seams.h"
#include "logdata/trace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace runscope {

class GraphCanvas;

// The run record's part (ports, expert mode, trace, channel sources and captions, the run's
// hint and colour) is the loader's seam: a window loads through its own host.
class GraphWindowHost : public LoadHooks {
public:
    // --- main window ---
    // Label mode ("ApplyCoordinate1") on: the scale commands do nothing.
    virtual bool labelMode() const { return false; }
    // An error of a drawing thread, shown as the program shows unhandled errors.
    virtual void showError(const QString &text) { ports().message(text); }

    // --- the run's tree record ---
    // The run's other graph window, if it has two; nullptr otherwise.
    virtual GraphCanvas *otherRunWindow() { return nullptr; }
    virtual void markNodeActive() {}
    virtual void markNodeInactive(bool /*closing*/) {}
    // The window has closed: the run record forgets it. The last call a window makes;
    // the host may be freed inside it.
    virtual void windowClosed() {}

    // --- compare windows ---
    // The window has drawn all its shown layers (NotifyDrawingFinished).
    virtual void drawingFinished() {}

    // --- pointer interaction ---
    // The other two modes of the main window: "Calculate area" and "Set Line Color".
    virtual bool areaMode() const { return false; }
    virtual bool colorPickMode() const { return false; }
    // An area was labelled or taken back: "Calculate area" is unchecked.
    virtual void endAreaMode() {}
    // Status panel 1 (time) or 2 (value) of the main window.
    virtual void setReadout(int /*panel*/, const QString & /*text*/) {}
    // Ctrl with a right-button drag: every graph window pans and redraws. False when
    // there is no frame to do it: the window then pans alone.
    virtual bool panAllWindows(int /*dx*/, int /*dy*/) { return false; }
    // The colour pick of "Set Line Color" on a channel (-1: no line near the pointer).
    virtual void pickChannelColor(int /*channel*/) {}
    // The channel's caption as the run tree shows it.
    virtual QString channelCaptionOf(int channel) { return QString::fromLatin1(channelCaption(channel)); }
};

// A host without a main window: records what a window reports and answers unattended:
// OK to the load error prompt, No to confirmations, nothing to dialogs.
class StandaloneGraphHost : public GraphWindowHost {
public:
    explicit StandaloneGraphHost(bool expert = false) : expert(expert) { script.confirmByDefault = false; }

    UserPorts &ports() override { return script; }
    bool expertMode() const override { return expert; }
    bool labelMode() const override { return labelModeOn; }
    void trace(const QString &line) override { traces.append(line); }
    void showError(const QString &text) override { errors.append(text); }
    void setChannelSource(int channel, const QString &path) override { sources[channel] = path; }
    void setChannelCaption(int channel, const QString &caption) override { captions[channel] = caption; }
    void setRunHint(const QString &h) override { hint = h; }
    void setRunTextColor(std::uint32_t c) override { textColor = c; }
    GraphCanvas *otherRunWindow() override { return other; }
    void drawingFinished() override { ++finishedCount; }
    bool areaMode() const override { return areaModeOn; }
    bool colorPickMode() const override { return colorPickOn; }
    void endAreaMode() override { areaModeOn = false; }
    void setReadout(int panel, const QString &text) override { readout[panel == 2 ? 1 : 0] = text; }
    void pickChannelColor(int channel) override { picks.push_back(channel); }
    QString channelCaptionOf(int channel) override
    {
        const auto it = captions.find(channel);
        return it != captions.end() ? it->second : GraphWindowHost::channelCaptionOf(channel);
    }

    bool expert = false;
    bool labelModeOn = false;
    bool areaModeOn = false;
    bool colorPickOn = false;
    QString readout[2];     // status panels 1 and 2 as last written
    std::vector<int> picks; // channels handed to the colour pick
    GraphCanvas *other = nullptr;
    int finishedCount = 0;
    ScriptedPorts script; // status texts in script.status, questions in script.asked
    QStringList traces, errors;
    std::map<int, QString> sources, captions;
    QString hint;
    std::uint32_t textColor = 0;
};

} // namespace runscope
