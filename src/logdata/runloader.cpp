#include "runloader.h"

#include "loadahead.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace runscope {

namespace {

// The new file set: one two-column log per channel, read in this order.
struct SeriesFile {
    const char *name;
    int channel;
};
constexpr SeriesFile kNewFileSet[] = {
    {"pressureALog.txt", chPumpAPressure},       {"pressureBLog.txt", chPumpBPressure},
    {"pressureSampleLog.txt", chPumpSPressure},  {"flowADesiredLog.txt", chPumpADesiredFlow},
    {"flowBDesiredLog.txt", chPumpBDesiredFlow}, {"flowSampleLog.txt", chPumpSDesiredFlow},
    {"flowAForwardLog.txt", chPumpAForwardFlow}, {"flowBForwardLog.txt", chPumpBForwardFlow},
    {"flowARealLog.txt", chFlowSensorA},         {"flowBRealLog.txt", chFlowSensorB},
};

constexpr double kPressureForHighRange = 320.0;

} // namespace

QString RunTooLargeText(const QString &folder)
{
    return QStringLiteral("The run in %1 is too large for the memory available; it was not loaded.").arg(folder);
}

RunLoader::RunLoader(RunData &run, LoadHooks &hooks, const RunFiles &files) : m_run(run), m_hooks(hooks), m_files(files)
{
}

void RunLoader::LoadRun(const QString &folder)
{
    m_run.runFolder = folder;
    BusyScope busy(m_hooks.ports());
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
        m_hooks.runReady();
    }
    busy.end();
    m_hooks.ports().setStatusText(QStringLiteral("Ready."));
}

bool RunLoader::hasFile(const char *name) const
{
    return !m_files.findIgnoringCase(m_run.runFolder, QLatin1String(name)).isEmpty();
}

void RunLoader::parseAhead(LoadAhead &ahead) const
{
    if (hasFile("pressureALog.txt")) {
        for (const SeriesFile &file : kNewFileSet)
            ahead.add<SeriesLog>(fileInRun(file.name), ParseSeriesLog);
    } else if (hasFile("pressure_a.txt")) {
        return; // refused before any log is read
    }
    if (hasFile("Pump A.txt") || hasFile("Pump B.txt") || hasFile("Pump S.txt") || hasFile("Pump A2.txt")) {
        auto pump = [](PumpForm form) { return [form](std::string_view text) { return ParsePumpLog(text, form); }; };
        ahead.add<PumpLog>(fileInRun("Pump A.txt"), pump(PumpForm::FourValue));
        ahead.add<PumpLog>(fileInRun("Pump B.txt"), pump(PumpForm::FourValue));
        if (hasFile("Pump S.txt"))
            ahead.add<PumpLog>(fileInRun("Pump S.txt"), pump(PumpForm::SamplePump));
        else if (hasFile("Pump A2.txt"))
            ahead.add<PumpLog>(fileInRun("Pump A2.txt"), pump(PumpForm::TwoValue));
        ahead.add<AutosamplerLog>(fileInRun("Autosampler.txt"), ParseAutosamplerLog);
        ahead.add<SampleGaps>(fileInRun("Pump A.txt"), CheckSampleGaps);
    }
}

bool RunLoader::ReadRunFiles()
{
    m_run.missingPercent = -1;
    m_run.continueLoading = true;

    // The logs are opened now and parsed on a second thread ahead of their turn; each turn
    // below still shows its status, applies its columns and prompts in the same order.
    LoadAhead ahead(m_files);
    parseAhead(ahead);
    ahead.start();
    m_ahead = &ahead;
    struct Release {
        LoadAhead *&ahead;
        ~Release() { ahead = nullptr; }
    } release{m_ahead};

    if (hasFile("pressureALog.txt")) {
        bool first = true;
        for (const SeriesFile &file : kNewFileSet) {
            if (!first && !m_run.continueLoading)
                break;
            first = false;
            ReadSeriesLog(file.channel, fileInRun(file.name));
        }
    } else if (hasFile("pressure_a.txt")) {
        m_hooks.ports().message(QStringLiteral("Borland format not supported!"));
        return false;
    }

    if (hasFile("Pump A.txt") || hasFile("Pump B.txt") || hasFile("Pump S.txt") || hasFile("Pump A2.txt")) {
        if (m_run.continueLoading)
            ReadPumpLog(chPumpADesiredFlow, chPumpAPressure, fileInRun("Pump A.txt"), chPumpAForwardFlow,
                        chFlowSensorA);
        if (m_run.continueLoading)
            ReadPumpLog(chPumpBDesiredFlow, chPumpBPressure, fileInRun("Pump B.txt"), chPumpBForwardFlow,
                        chFlowSensorB);
        if (m_run.continueLoading) {
            if (hasFile("Pump S.txt"))
                ReadSamplePumpLog(chPumpSDesiredFlow, chPumpSPressure, fileInRun("Pump S.txt"), chNone,
                                  chPumpSForwardFlow);
            else if (hasFile("Pump A2.txt"))
                ReadPumpLog(chPumpSDesiredFlow, chPumpSPressure, fileInRun("Pump A2.txt"), chNone, chNone);
            else
                ReadTemperatureLog(chTemperature1, chTemperature2, m_run.runFolder, chTemperature3);
        }
        if (m_run.continueLoading)
            ReadCommandLog(chActivities, fileInRun("commandLog.txt"));
        if (m_run.continueLoading)
            ReadAutosamplerLog(chAutosampler, fileInRun("Autosampler.txt"));

        m_run.missingPercent = checkSampling(fileInRun("Pump A.txt"));
        if (m_run.missingPercent >= 1) {
            m_hooks.setRunHint(QStringLiteral("Show graphs (Missing %1 % data)").arg(m_run.missingPercent));
            m_hooks.setRunTextColor(255);
        } else {
            m_hooks.setRunHint(QStringLiteral("Show graphs"));
        }
    }

    m_run.ensureAllSlots();
    if (!m_run.continueLoading || m_run.sampleCount() == 0)
        m_run.emptyAllSlots();
    return true;
}

QString RunLoader::fileInRun(const char *name) const
{
    const QString found = m_files.findIgnoringCase(m_run.runFolder, QLatin1String(name));
    return found.isEmpty() ? m_run.runFolder + QLatin1Char('/') + QLatin1String(name) : found;
}

void RunLoader::reportLoadError(const QString &message)
{
    const QString text =
        QStringLiteral("Error during data load:\n") + message + QStringLiteral("\n\nContinue loading data set?");
    if (!m_hooks.ports().warnOkCancel(text)) {
        m_run.continueLoading = false;
        if (m_ahead)
            m_ahead->cancel();
    }
}

} // namespace runscope
