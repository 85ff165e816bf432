#pragma once
// What the page and report commands need from the program around them: the temporary
// folder, the opener, the user ports (status panel, busy cursor, message boxes) and, for
// the command-line tool, notice of every file written and every failure shown.

#include "logdata/seams.h"
#include "logdata/trace.h" // traceLine: diagnostics to the debugger output

#include <QString>

#include <functional>

namespace runscope {

struct PageEnvironment {
    QString tempFolder;         // pages are written directly into it
    Opener *opener = nullptr;   // required
    UserPorts *ports = nullptr; // required: status panel, busy cursor, message boxes
    // Optional: called with the full path of every page, copy or report written.
    std::function<void(const QString &path)> fileWritten;
    // Optional: called with every status text that reports a failure (after the status panel got it).
    std::function<void(const QString &text)> failureShown;
    // Pages carry an anchor per job and per error-log line, for links into them. Off, the
    // pages are written exactly as they always were.
    bool anchors = false;

    void setStatus(const QString &text) const { ports->setStatusText(text); }
    void setFailureStatus(const QString &text) const;
    void noteWritten(const QString &path) const;
    // A warning or error box with OK.
    void showMessage(const QString &text) const { ports->message(text); }
    // The shell-open step: returns the shell-style number (32 or below = failure).
    int open(const QString &path) const { return opener->open(path); }
};

// The text shown to the user for a path: native separators.
QString shownPath(const QString &path);

// The status when no program could be started for a page or report: says so and gives
// the file's path, so the user can open it by hand. `name` is the name the messages use,
// `code` the opener's number (written to the debugger output only).
QString noBrowserText(const QString &name, const QString &path, int code);
QString noEditorText(const QString &name, const QString &path, int code);

} // namespace runscope
