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

// Answers from queues given in advance; records every question asked. An empty queue
// answers Yes / OK, and cancels input, colour and file dialogs. A null QString or a
// negative colour in a queue stands for Cancel.
class ScriptedPrompter : public Prompter {
public:
    void message(const QString &text) override { asked.append(text); }
    bool confirm(const QString &text) override
    {
        asked.append(text);
        return takeFlag(confirmAnswers);
    }
    bool warnOkCancel(const QString &text) override
    {
        asked.append(text);
        return takeFlag(okCancelAnswers);
    }
    std::optional<QString> inputText(const QString &, const QString &prompt, const QString &) override
    {
        asked.append(prompt);
        return takeText(inputAnswers);
    }
    std::optional<std::uint32_t> pickColor(std::uint32_t) override
    {
        if (colorAnswers.empty() || colorAnswers.front() < 0) {
            if (!colorAnswers.empty())
                colorAnswers.pop_front();
            return std::nullopt;
        }
        const auto color = static_cast<std::uint32_t>(colorAnswers.front());
        colorAnswers.pop_front();
        return color;
    }
    std::optional<QString> openFileName(const QString &, const QString &) override { return takeText(fileAnswers); }

    QStringList asked;
    std::deque<bool> confirmAnswers, okCancelAnswers;
    std::deque<QString> inputAnswers, fileAnswers;
    std::deque<long long> colorAnswers;

private:
    static bool takeFlag(std::deque<bool> &q)
    {
        if (q.empty())
            return true;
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

class RecordingStatus : public StatusSink {
public:
    void setStatusText(const QString &text) override { texts.append(text); }
    QStringList texts;
};

} // namespace runscope
