#pragma once
// Loading a run folder into a RunData: file-set detection, the readers in their fixed
// order, the load error prompt, the sampling check and the initial ranges.
// Runs synchronously on the calling thread and talks to the screen only through LoadHooks.

#include "loadhooks.h"
#include "rundata.h"
#include "textlines.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace runscope {

class RunLoader {
public:
    RunLoader(RunData &run, LoadHooks &hooks);

    // Loads everything, sets the ranges and, when data were loaded, signals ready.
    // An error outside the readers' protected blocks (a log that exists but cannot be
    // opened) escapes as std::runtime_error.
    void LoadRun(const QString &folder);
    // The file sequence; false only for the older file set.
    bool ReadRunFiles();

    // The readers, public so tests can drive one file at a time.
    void ReadSeriesLog(int channel, const QString &path);
    void ReadPumpLog(int col2, int col3, const QString &path, int col5, int col4);
    void ReadSamplePumpLog(int col2, int col3, const QString &path, int spare, int col4);
    void ReadCommandLog(int channel, const QString &path);
    void ReadTemperatureLog(int ch1, int ch2, const QString &folder, int ch3);
    void ReadAutosamplerLog(int channel, const QString &path);

private:
    enum class PumpForm { FourValue, TwoValue, SamplePump };
    void readPumpFile(PumpForm form, int col2, int col3, const QString &path, int col5, int col4);
    QString fileInRun(const char *name) const;
    // Shows "Loading <name>, please wait...", records the path as the source of each channel
    // and opens the file: nothing when it does not exist (FileOpenError when unreadable).
    std::optional<LogFile> openLog(const QString &path, std::initializer_list<int> channels);
    // Shows the load error prompt; Cancel stops every later reader.
    void reportLoadError(const QString &message);
    // Runs a reader's line loop; a conversion or other error ends the file with the prompt.
    void runProtected(const std::function<void()> &readLines);

    RunData &m_run;
    LoadHooks &m_hooks;
};

// Percentage of seconds without a line in a pump log (the legacy file set's one line per
// second); writes one statistics line through `hooks.trace`.
int CheckSampleGaps(const QString &path, LoadHooks &hooks);

} // namespace runscope
