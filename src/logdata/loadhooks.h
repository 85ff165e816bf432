#pragma once
// The loader's only way to the screen. The graph window implements these with the main
// window and the run tree; the command-line tool and tests record them.

#include "seams.h"
#include "trace.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace runscope {

// The answer to the load error prompt.
enum class PromptAnswer { Ok, Cancel };

// The run record's seam: what the loader tells of the run while it reads, and what it asks.
// The graph window's host is one (the window loads through its own host), the recording
// hooks below another.
class LoadHooks {
public:
    virtual ~LoadHooks() = default;
    // Status text, busy cursor, message boxes and the load error prompt (a warning with OK
    // and Cancel).
    virtual UserPorts &ports() = 0;
    // Expert mode adds the job volumes to the activities.
    virtual bool expertMode() const { return false; }
    // One line of diagnostics for the debugger output.
    virtual void trace(const QString &line) { traceLine(line); }
    // The file that fed a channel (the channel record's source file). chNone is passed too.
    virtual void setChannelSource(int, const QString &) {}
    virtual void setChannelCaption(int, const QString &) {}
    virtual void setRunHint(const QString &) {}
    virtual void setRunTextColor(std::uint32_t) {}
    // Loading succeeded. A graph window makes itself ready when its load returns loaded.
    virtual void runReady() {}
};

// Records everything; answers the load error prompt with a fixed button. Used by
// runscope-cli and tests.
class RecordingLoadHooks : public LoadHooks {
public:
    explicit RecordingLoadHooks(PromptAnswer answer = PromptAnswer::Ok, bool expert = false) : expert(expert)
    {
        script.okByDefault = answer == PromptAnswer::Ok;
    }

    UserPorts &ports() override { return script; }
    void setChannelSource(int channel, const QString &path) override { sources[channel] = path; }
    void setChannelCaption(int channel, const QString &caption) override { captions[channel] = caption; }
    void setRunHint(const QString &h) override { hint = h; }
    void setRunTextColor(std::uint32_t c) override { textColor = c; }
    void runReady() override { ready = true; }
    bool expertMode() const override { return expert; }
    void trace(const QString &line) override { traces.append(line); }

    // Status texts in script.status, message boxes in script.messages, load error prompts
    // in script.warnings.
    ScriptedPorts script;
    bool expert;
    QStringList traces;
    std::map<int, QString> sources, captions;
    QString hint;
    std::uint32_t textColor = 0;
    bool ready = false;
};

} // namespace runscope
