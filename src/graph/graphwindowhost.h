#pragma once
// What a graph window needs from the program around it: the status bar and cursor, the
// run's tree record (channel sources and captions, hint and colour, the run's other
// window, activation marks), the compare windows, the label mode and the prompter.
// The main window gives each graph window its own host (one per run window).
// StandaloneGraphHost serves a window created on its own (tests, runscope-cli render).
// User-interface thread only.

#include <logdata/trace.h>
#include <logdata/seams.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>

namespace runscope {

class GraphCanvas;

class GraphWindowHost {
public:
    virtual ~GraphWindowHost() = default;

    // --- main window ---
    virtual void setStatusText(const QString &) {}
    // true: hourglass; false: the cross-hair.
    virtual void setBusyCursor(bool) {}
    virtual Prompter &prompter() = 0;
    virtual bool expertMode() const { return false; }
    // Label mode ("ApplyCoordinate1") on: the scale commands do nothing.
    virtual bool labelMode() const { return false; }
    // Diagnostics for the debugger output.
    virtual void trace(const QString &line) { traceLine(line); }
    // An error of a drawing thread, shown as the program shows unhandled errors.
    virtual void showError(const QString &text) { prompter().message(text); }

    // --- the run's tree record ---
    virtual void setChannelSource(int, const QString &) {}
    virtual void setChannelCaption(int, const QString &) {}
    virtual void setRunHint(const QString &) {}
    virtual void setRunTextColor(std::uint32_t) {}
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
};

// Answers every question without a person: OK to the load error prompt (or Cancel when
// `okCancelAnswer` is false), No to confirmations, nothing to dialogs; records the texts.
class AnsweringPrompter : public Prompter {
public:
    void message(const QString &text) override { asked.append(text); }
    bool confirm(const QString &text) override
    {
        asked.append(text);
        return false;
    }
    bool warnOkCancel(const QString &text) override
    {
        asked.append(text);
        return okCancelAnswer;
    }
    std::optional<QString> inputText(const QString &, const QString &prompt, const QString &) override
    {
        asked.append(prompt);
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override { return std::nullopt; }
    std::optional<QString> openFileName(const QString &, const QString &) override { return std::nullopt; }

    bool okCancelAnswer = true;
    QStringList asked;
};

// A host without a main window: records what a window reports, answers unattended.
class StandaloneGraphHost : public GraphWindowHost {
public:
    explicit StandaloneGraphHost(bool expert = false) : expert(expert) {}

    void setStatusText(const QString &text) override { status.append(text); }
    void setBusyCursor(bool b) override { busy = b; }
    Prompter &prompter() override { return answeringPrompter; }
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

    bool expert = false;
    bool labelModeOn = false;
    bool busy = false;
    GraphCanvas *other = nullptr;
    int finishedCount = 0;
    AnsweringPrompter answeringPrompter;
    QStringList status, traces, errors;
    std::map<int, QString> sources, captions;
    QString hint;
    std::uint32_t textColor = 0;
};

} // namespace runscope
