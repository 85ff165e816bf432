#pragma once
// The program's replaceable ways to the user: the first status panel, the busy cursor, the
// modal questions (message boxes, input, colour and file dialogs), and opening a file with
// its default application. The window answers them with its status bar, the override
// cursor, dialogs and the desktop; runscope-cli and tests answer them with ScriptedPorts and
// RecordingOpener. User-interface thread only.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>

namespace runscope {

class UserPorts {
public:
    virtual ~UserPorts() = default;

    // The first status panel, painted at once (the caller may keep the thread busy).
    virtual void setStatusText(const QString &text) = 0;
    // The busy (hourglass) cursor, counted: shown while more begins than ends were seen.
    // Callers use BusyScope rather than these two.
    virtual void beginBusy() = 0;
    virtual void endBusy() = 0;

    // Plain message box with OK (notices).
    virtual void message(const QString &text) = 0;
    // Error box with OK: as a message, with the error icon on the screen.
    virtual void error(const QString &text) { message(text); }
    // Confirmation with Yes and No; true for Yes.
    virtual bool confirm(const QString &text) = 0;
    // Warning with OK and Cancel; true for OK.
    virtual bool warnOkCancel(const QString &text) = 0;
    // Input dialog; nothing when cancelled.
    virtual std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) = 0;
    // Colour dialog on a 0x00BBGGRR value; nothing when cancelled.
    virtual std::optional<std::uint32_t> pickColor(std::uint32_t current) = 0;
    // Open-file dialog; nothing when cancelled.
    virtual std::optional<QString> openFileName(const QString &title, const QString &filter) = 0;
    // Save-file dialog starting at `suggested`; nothing when cancelled.
    virtual std::optional<QString> saveFileName(const QString &title, const QString &suggested,
                                                const QString &filter) = 0;
};

// Shows the busy cursor for its lifetime; it ends on every way out, exceptions included.
// end() ends it early (so a status text can follow the cursor's return).
class BusyScope {
public:
    explicit BusyScope(UserPorts &ports) : m_ports(&ports) { m_ports->beginBusy(); }
    ~BusyScope() { end(); }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
    void end()
    {
        if (m_ports) {
            m_ports->endBusy();
            m_ports = nullptr;
        }
    }

private:
    UserPorts *m_ports;
};

// Opens a document with its default application. Returns the shell-style number:
// above 32 for success, 32 or below for failure.
class Opener {
public:
    virtual ~Opener() = default;
    virtual int open(const QString &path) = 0;
};

// --- stand-ins for tests and the command-line tool ---

// Records everything shown and answers from queues given in advance. An empty queue gives
// the default answer (Yes and OK unless changed) and cancels input, colour and file dialogs.
// A null QString or a negative colour in a queue stands for Cancel.
class ScriptedPorts : public UserPorts {
public:
    void setStatusText(const QString &text) override { status.append(text); }
    void beginBusy() override
    {
        ++busyDepth;
        ++busyCount;
    }
    void endBusy() override { --busyDepth; }

    void message(const QString &text) override
    {
        asked.append(text);
        messages.append(text);
    }
    void error(const QString &text) override
    {
        message(text);
        errors.append(text);
    }
    bool confirm(const QString &text) override
    {
        asked.append(text);
        confirmations.append(text);
        return takeFlag(confirmAnswers, confirmByDefault);
    }
    bool warnOkCancel(const QString &text) override
    {
        asked.append(text);
        warnings.append(text);
        return takeFlag(okCancelAnswers, okByDefault);
    }
    std::optional<QString> inputText(const QString &, const QString &prompt, const QString &) override
    {
        asked.append(prompt);
        return takeText(inputAnswers);
    }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override
    {
        ++colorDialogs;
        if (colorAnswers.empty())
            return std::nullopt;
        const long long answer = colorAnswers.front();
        colorAnswers.pop_front();
        if (answer < 0)
            return std::nullopt;
        return static_cast<std::uint32_t>(answer);
    }
    std::optional<QString> openFileName(const QString &, const QString &) override { return takeText(fileAnswers); }
    std::optional<QString> saveFileName(const QString &, const QString &suggested, const QString &) override
    {
        saveSuggestions.append(suggested);
        return takeText(saveAnswers);
    }

    // What was shown.
    QStringList status;
    QStringList asked;           // every question's text or prompt, in order
    QStringList messages;        // message boxes, error boxes included
    QStringList errors;          // error boxes
    QStringList confirmations;   // Yes/No questions
    QStringList warnings;        // OK/Cancel warnings
    QStringList saveSuggestions; // the names the save dialogs started with
    int colorDialogs = 0;
    int busyDepth = 0; // 0 when every busy scope has ended
    int busyCount = 0; // busy scopes begun

    // Answers.
    bool confirmByDefault = true;
    bool okByDefault = true;
    std::deque<bool> confirmAnswers, okCancelAnswers;
    std::deque<QString> inputAnswers, fileAnswers, saveAnswers;
    std::deque<long long> colorAnswers;

private:
    static bool takeFlag(std::deque<bool> &q, bool fallback)
    {
        if (q.empty())
            return fallback;
        const bool v = q.front();
        q.pop_front();
        return v;
    }
    static std::optional<QString> takeText(std::deque<QString> &q)
    {
        if (q.empty())
            return std::nullopt;
        QString v = q.front();
        q.pop_front();
        if (v.isNull())
            return std::nullopt;
        return v;
    }
};

// Records the paths instead of opening them.
class RecordingOpener : public Opener {
public:
    int open(const QString &path) override
    {
        opened.append(path);
        return result;
    }
    QStringList opened;
    int result = 42;
};

} // namespace runscope
