#pragma once
// The loader's only way to the screen. The graph window implements these with the main
// window and the run tree; the command-line tool and tests record them.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace runscope {

enum class PromptAnswer { Ok, Cancel };

class LoadHooks {
public:
    virtual ~LoadHooks() = default;
    // The first status panel; painted at once.
    virtual void setStatusText(const QString &text) = 0;
    // true: hourglass; false: back to the cross-hair.
    virtual void setBusyCursor(bool busy) = 0;
    // The file that fed a channel (the channel record's source file). chNone is passed too.
    virtual void setChannelSource(int channel, const QString &path) = 0;
    virtual void setChannelCaption(int channel, const QString &caption) = 0;
    virtual void setRunHint(const QString &hint) = 0;
    virtual void setRunTextColor(std::uint32_t color) = 0;
    // Loading succeeded: the window is ready and should redraw everything.
    virtual void runReady() = 0;
    // A plain message box with OK.
    virtual void showMessage(const QString &text) = 0;
    // The load error prompt (warning, OK and Cancel).
    virtual PromptAnswer loadErrorPrompt(const QString &text) = 0;
    // Expert mode adds the job volumes to the activities.
    virtual bool expertMode() const = 0;
    // One line of diagnostics for the debugger output.
    virtual void trace(const QString &line) = 0;
};

// Records everything; answers the prompt with a fixed button. Used by runscope-cli and tests.
class RecordingLoadHooks : public LoadHooks {
public:
    explicit RecordingLoadHooks(PromptAnswer answer = PromptAnswer::Ok, bool expert = false)
        : answer(answer), expert(expert) {}

    void setStatusText(const QString &text) override { status.append(text); }
    void setBusyCursor(bool b) override { busy = b; }
    void setChannelSource(int channel, const QString &path) override { sources[channel] = path; }
    void setChannelCaption(int channel, const QString &caption) override { captions[channel] = caption; }
    void setRunHint(const QString &h) override { hint = h; }
    void setRunTextColor(std::uint32_t c) override { textColor = c; }
    void runReady() override { ready = true; }
    void showMessage(const QString &text) override { messages.append(text); }
    PromptAnswer loadErrorPrompt(const QString &text) override
    {
        prompts.append(text);
        return answer;
    }
    bool expertMode() const override { return expert; }
    void trace(const QString &line) override { traces.append(line); }

    PromptAnswer answer;
    bool expert;
    QStringList status, messages, prompts, traces;
    std::map<int, QString> sources, captions;
    QString hint;
    std::uint32_t textColor = 0;
    bool busy = false;
    bool ready = false;
};

} // namespace runscope
