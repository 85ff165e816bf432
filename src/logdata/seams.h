#pragma once
// The program's replaceable ways to the user: modal questions, opening a file with its
// default application, and the first status panel. The windows answer them with dialogs,
// the shell and the status bar; runscope-cli and tests answer them with scripts and records.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>

namespace runscope {

class Prompter {
public:
    virtual ~Prompter() = default;
    // Plain message box with OK (notices and errors).
    virtual void message(const QString &text) = 0;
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
};

// Opens a document with its default application. Returns the shell-style number:
// above 32 for success, 32 or below for failure.
class Opener {
public:
    virtual ~Opener() = default;
    virtual int open(const QString &path) = 0;
};

// The first status panel (painted at once in the window).
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setStatusText(const QString &text) = 0;
};

// --- stand-ins for tests and the command-line tool ---

// Answers from queues given in advance; records every question asked.
class ScriptedPrompter : public Prompter {
public:
    void message(const QString &text) override { asked.append(text); }
    bool confirm(const QString &text) override { asked.append(text); return take(confirmAnswers, true); }
    bool warnOkCancel(const QString &text) override { asked.append(text); return take(okCancelAnswers, true); }
    std::optional<QString> inputText(const QString &, const QString &prompt, const QString &) override
    {
        asked.append(prompt);
        return take(inputAnswers, std::optional<QString>{});
    }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override { return take(colorAnswers, std::optional<std::uint32_t>{}); }
    std::optional<QString> openFileName(const QString &, const QString &) override
    {
        return take(fileAnswers, std::optional<QString>{});
    }

    QStringList asked;
    std::deque<bool> confirmAnswers, okCancelAnswers;
    std::deque<std::optional<QString>> inputAnswers, fileAnswers;
    std::deque<std::optional<std::uint32_t>> colorAnswers;

private:
    template <typename T, typename D> static T take(std::deque<T> &q, D fallback)
    {
        if (q.empty())
            return T(fallback);
        T v = q.front();
        q.pop_front();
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

class RecordingStatus : public StatusSink {
public:
    void setStatusText(const QString &text) override { texts.append(text); }
    QStringList texts;
};

} // namespace runscope
