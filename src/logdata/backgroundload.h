#pragma once
// A run loaded off the user-interface thread. The loader runs on a BackgroundWork into a
// RunData of its own; its hook calls reach the owner's hooks on the owner's thread in the
// order they were made, and the questions (the load error prompt, a message box) wait for
// their answer, so the prompt comes in reader order and Cancel ends the load as it does on
// the user-interface thread. The owner hears the end once, after every other call, with the
// run or the error the loader threw. Destroying the load stops it: the parsers notice the
// stop within a few thousand lines, the thread is joined, what was read is freed and no call
// not yet run reaches the hooks. The busy cursor is not shown: the rest of the program stays
// usable, and the owner shows the load's progress instead.
// Made, asked and destroyed on the owner's (user-interface) thread, `done` included.

#include "loadhooks.h"
#include "parsewatch.h"
#include "rundata.h"
#include "runfiles.h"

#include "base/backgroundwork.h"
#include "base/ownercalls.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace runscope {

class BackgroundRunLoad {
public:
    struct Outcome {
        std::shared_ptr<RunData> run; // the run as the loader left it; null after an error
        std::exception_ptr error;     // what the loader threw (FileOpenError, a run too large)
    };

    // `hooks` and `files` outlive the load. Starts at once.
    BackgroundRunLoad(LoadHooks &hooks, const QString &folder, std::function<void(Outcome)> done,
                      const RunFiles &files = diskRunFiles());
    ~BackgroundRunLoad();
    BackgroundRunLoad(const BackgroundRunLoad &) = delete;
    BackgroundRunLoad &operator=(const BackgroundRunLoad &) = delete;

    // For the owner's progress line: the status text of the log being read, and the share
    // of the bytes of the logs opened so far that the parsers have walked (0..1).
    const QString &statusText() const { return m_statusText; }
    double shareRead() const;
    std::uint64_t bytesOpened() const { return m_watch.opened(); }
    bool finished() const { return m_finished; }

private:
    class RelayPorts;
    class RelayHooks;
    void work(std::stop_token stop, const QString &folder);

    LoadHooks &m_hooks;
    const RunFiles &m_files;
    std::function<void(Outcome)> m_done;
    QObject m_context; // the calls run on its thread and die with it
    OwnerCalls m_calls{&m_context};
    ParseWatch m_watch;
    QString m_statusText;
    bool m_finished = false;
    BackgroundWork m_work; // last: stopped and joined before the rest goes
};

} // namespace runscope
