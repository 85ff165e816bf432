/*
 * Loads one run: LoadRun resets the value and time ranges, calls ReadRunFiles under a busy cursor,
 * then derives the run length and value range from the loaded channels. ReadRunFiles narrows the
 * files to a listing of the run folder, builds the load plan, starts the standalone logs parsing
 * on a second thread, and reads each step in plan order through ReadLog. m_files and m_ahead point
 * at objects local to ReadRunFiles only while it runs.
 */
#include "runloader.h"

#include "listedrunfiles.h"
#include "loadahead.h"
#include "parsewatch.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace runscope {

namespace {

constexpr double kPressureForHighRange = 320.0;

// Opens the plan's logs that parse on their own and queues them for parsing ahead.
void queueAhead(LoadAhead &ahead, const LoadPlan &plan)
{
    // Command and temperature steps are not queued here and are left to their own turn.
    for (const LoadStep &step : plan.steps) {
        if (const auto *series = std::get_if<SeriesStep>(&step)) {
            ahead.add<SeriesLog>(series->path, ParseSeriesLog);
        } else if (const auto *pump = std::get_if<PumpStep>(&step)) {
            ahead.add<PumpLog>(pump->path,
                               [form = pump->form](std::string_view text) { return ParsePumpLog(text, form); });
        } else if (const auto *autosampler = std::get_if<AutosamplerStep>(&step)) {
            ahead.add<AutosamplerLog>(autosampler->path, ParseAutosamplerLog);
        }
    }
    if (plan.samplingCheck)
        ahead.add<SampleGaps>(*plan.samplingCheck, CheckSampleGaps);
}

} // namespace

QString RunTooLargeText(const QString &folder)
{
    return QStringLiteral("The run in %1 is too large for the memory available; it was not loaded.").arg(folder);
}

RunLoader::RunLoader(RunData &run, LoadHooks &hooks, const RunFiles &files)
    : m_run(run), m_hooks(hooks), m_files(&files)
{
}

void RunLoader::LoadRun(const QString &folder)
{
    m_run.runFolder = folder;
    // The cursor also ends when an exception leaves; on a normal exit it ends before "Ready." is
    // shown.
    BusyScope busy(m_hooks.ports());
    // These defaults stay when the load fails or is refused.
    m_run.yRangeLow = -22;
    m_run.yRangeHigh = 389;
    m_run.timeRangeLow = 0;
    m_run.timeRangeHigh = 0;
    try {
        m_run.dataLoaded = ReadRunFiles();
    } catch (const std::bad_alloc &) {
        // What was read goes first: telling the user needs memory too.
        m_run.releaseAll();
        m_run.dataLoaded = false;
        throw std::runtime_error(RunTooLargeText(folder).toStdString());
    }
    if (m_run.dataLoaded) {
        // The run length is the largest last stamp over every channel except activities; with no
        // samples anywhere it stays 0.
        m_run.totalSeconds = 0;
        for (int ch = 0; ch < kChannelCount; ++ch) {
            if (ch == chActivities)
                continue;
            const SampleList &list = m_run.samples(ch);
            if (list.empty())
                continue;
            m_run.totalSeconds = std::max(m_run.totalSeconds, list.back().seconds);
            // A pressure above 320 bar needs the high value range.
            if ((ch == chPumpAPressure || ch == chPumpBPressure) && m_run.yRangeHigh == 389) {
                // Reached only while the range is still the normal one, so once one pump has
                // switched it, the other pump's list is not scanned.
                for (const SampleData &s : list) {
                    if (s.value > kPressureForHighRange) {
                        m_run.yRangeLow = -22;
                        m_run.yRangeHigh = 1089;
                        break;
                    }
                }
            }
        }
        m_run.timeRangeLow = 0;
        m_run.timeRangeHigh = m_run.totalSeconds;
        // Also reached after a Cancel or with no samples, since ReadRunFiles still returns true;
        // the run length is then 0.
        m_hooks.runReady();
    }
    busy.end();
    m_hooks.ports().setStatusText(QStringLiteral("Ready."));
}

bool RunLoader::ReadRunFiles()
{
    m_run.missingPercent = -1;
    m_run.continueLoading = true;
    const ListedRunFiles listed(*m_files, m_run.runFolder);
    // Puts the outer files back on every exit, exceptions included; declared after `listed`, it is
    // destroyed first, so m_files never points at a destroyed listing.
    struct Restore {
        const RunFiles *&files;
        const RunFiles *all;
        ~Restore() { files = all; }
    } restore{m_files, m_files};
    m_files = &listed;
    const LoadPlan plan = PlanRunLoad(listed, m_run.runFolder);
    if (plan.refused) {
        m_hooks.ports().message(QStringLiteral("Borland format not supported!"));
        return false;
    }

    // The logs are opened now and parsed on a second thread ahead of their turn; each turn
    // below still shows its status, applies its columns and prompts in the same order.
    LoadAhead ahead(listed);
    queueAhead(ahead, plan);
    ahead.start();
    m_ahead = &ahead;
    // Likewise clears m_ahead before `ahead` is destroyed, so reportLoadError only ever cancels a
    // live LoadAhead.
    struct Release {
        LoadAhead *&ahead;
        ~Release() { ahead = nullptr; }
    } release{m_ahead};

    ParseWatch *watch = ParseWatch::current();
    for (const LoadStep &step : plan.steps) {
        if (!m_run.continueLoading)
            break; // Cancel at the prompt stops every later log
        if (watch)
            watch->check();
        ReadLog(step);
    }
    if (plan.samplingCheck) {
        m_run.missingPercent = checkSampling(*plan.samplingCheck);
        if (m_run.missingPercent >= 1) {
            m_hooks.setRunHint(QStringLiteral("Show graphs (Missing %1 % data)").arg(m_run.missingPercent));
            m_hooks.setRunTextColor(255);
        } else {
            m_hooks.setRunHint(QStringLiteral("Show graphs"));
        }
    }

    m_run.ensureAllSlots();
    // A Cancel or a run without samples empties the slots, yet the result is still true.
    if (!m_run.continueLoading || m_run.sampleCount() == 0)
        m_run.emptyAllSlots();
    return true;
}

void RunLoader::reportLoadError(const QString &message)
{
    const QString text =
        QStringLiteral("Error during data load:\n") + message + QStringLiteral("\n\nContinue loading data set?");
    if (!m_hooks.ports().warnOkCancel(text)) {
        m_run.continueLoading = false;
        // m_ahead is null when ReadLog runs outside ReadRunFiles; then only the flag stops later
        // reads.
        if (m_ahead)
            m_ahead->cancel();
    }
}

} // namespace runscope
