#pragma once
// Loading a run folder into a RunData: the load plan (loadplan.h: the logs in their fixed order,
// each with its parser and channels), each log read through RunFiles, parsed by its pure parser
// in logparsers.h and its columns put in its channels, the load error prompt, the sampling
// check and the initial ranges.
// Runs synchronously on the calling thread and talks to the screen only through LoadHooks;
// a second thread only parses later logs ahead of their turn (loadahead.h). Under a parse
// watch (parsewatch.h) it reports the bytes it walks and ends with LoadStopped when asked to
// stop; BackgroundRunLoad runs it so, off the user-interface thread.

#include "loadhooks.h"
#include "loadplan.h"
#include "logparsers.h"
#include "rundata.h"
#include "runfiles.h"
#include "textlines.h"

#include <QString>

#include <initializer_list>
#include <optional>

namespace runscope {

class LoadAhead;

// The message for a run that does not fit in the memory the process may use.
QString RunTooLargeText(const QString &folder);

class RunLoader {
public:
    // `files` answers where the run's logs are: the disk unless told otherwise.
    RunLoader(RunData &run, LoadHooks &hooks, const RunFiles &files = diskRunFiles());

    // Loads everything, sets the ranges and, when data were loaded, signals ready.
    // A parser's error ends its file with the prompt; a log that exists but cannot be
    // opened escapes as FileOpenError (a std::runtime_error); a run that does not fit in
    // memory escapes as a std::runtime_error with RunTooLargeText, its data released.
    void LoadRun(const QString &folder);
    // The file sequence; false only for the older file set.
    bool ReadRunFiles();

    // One log, in the loader's steps: status text, channel sources, the file's bytes, the
    // parser, its columns into the channel slots, the prompt on an error. A missing file
    // leaves the slots alone. Public so the tests and the benchmark can read single logs.
    void ReadLog(const LoadStep &step);

private:
    void readStep(const SeriesStep &step);
    void readStep(const PumpStep &step);
    void readStep(const CommandStep &step);
    void readStep(const TemperatureStep &step);
    void readStep(const AutosamplerStep &step);
    // Shows "Loading <name>, please wait...", records the path as the source of each channel
    // and opens the file: nothing when it does not exist (FileOpenError when unreadable).
    std::optional<LogFile> openLog(const QString &path, std::initializer_list<int> channels);
    // The status text and the channel sources of a log's turn.
    void announce(const QString &path, std::initializer_list<int> channels);
    // A log's turn: announced, then opened and parsed (or taken from those parsed ahead).
    // Nothing when the file does not exist.
    template <class Log, class Parse>
    std::optional<Log> readLog(const QString &path, std::initializer_list<int> channels, Parse parse);
    // Shows the load error prompt; Cancel stops every later reader.
    void reportLoadError(const QString &message);
    // Takes the time base a parser set and shows its load error, if any.
    void applyOutcome(const ParseOutcome &outcome);
    // The missing-seconds percentage of a legacy pump log; one statistics line to the trace.
    // 0 when the file is missing or unreadable.
    int checkSampling(const QString &path);

    RunData &m_run;
    LoadHooks &m_hooks;
    const RunFiles *m_files;      // while ReadRunFiles runs: the files as it found them
    LoadAhead *m_ahead = nullptr; // while ReadRunFiles runs
};

} // namespace runscope
