#pragma once
// What the page and report commands need from the program around them: the temporary
// folder, the opener, the status panel, message boxes, the busy cursor and, for the
// command-line tool, notice of every file written and every failure shown.

#include "trace.h" // traceLine: diagnostics to the debugger output
#include "seams.h"

#include <QString>

#include <functional>

namespace runscope {

// The busy (hourglass) cursor. The window implements it with the application's override
// cursor; tests and the command-line tool leave it out.
class BusyCursor {
public:
    virtual ~BusyCursor() = default;
    virtual void show() = 0;
    virtual void restore() = 0;
};

struct PageEnvironment {
    QString tempFolder;              // pages are written directly into it
    Opener *opener = nullptr;        // required
    StatusSink *status = nullptr;    // required
    Prompter *prompter = nullptr;    // required
    BusyCursor *cursor = nullptr;    // optional
    // Optional: called with the full path of every page, copy or report written.
    std::function<void(const QString &path)> fileWritten;
    // Optional: called with every status text that reports a failure (after the status panel got it).
    std::function<void(const QString &text)> failureShown;

    void setStatus(const QString &text) const { status->setStatusText(text); }
    void setFailureStatus(const QString &text) const;
    void noteWritten(const QString &path) const;
    // A warning or error box with OK.
    void showMessage(const QString &text) const { prompter->message(text); }
    // The shell-open step: returns the shell-style number (32 or below = failure).
    int open(const QString &path) const { return opener->open(path); }
};

// Shows the busy cursor for its lifetime; the previous cursor comes back on every way out.
class BusyCursorScope {
public:
    explicit BusyCursorScope(BusyCursor *cursor);
    ~BusyCursorScope();
    BusyCursorScope(const BusyCursorScope &) = delete;
    BusyCursorScope &operator=(const BusyCursorScope &) = delete;
    void restore();

private:
    BusyCursor *m_cursor;
};


// The text shown to the user for a path: native separators.
QString shownPath(const QString &path);

} // namespace runscope
