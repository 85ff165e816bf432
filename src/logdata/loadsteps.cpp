// The loader's one-file steps: the file's bytes into its parser, the parsed
// columns into channel slots, and the hooks around them in the order the user sees them.
#include "loadahead.h"
#include "parsewatch.h"
#include "runloader.h"

#include <QFileInfo>

#include <variant>

namespace runscope {

std::optional<LogFile> RunLoader::openLog(const QString &path, std::initializer_list<int> channels)
{
    announce(path, channels);
    std::optional<LogFile> file = m_files->open(path);
    if (ParseWatch *watch = ParseWatch::current(); watch && file)
        watch->addOpened(file->text().size());
    return file;
}

void RunLoader::announce(const QString &path, std::initializer_list<int> channels)
{
    m_hooks.ports().setStatusText(QStringLiteral("Loading ") + QFileInfo(path).fileName() +
                                  QStringLiteral(", please wait..."));
    for (int channel : channels)
        m_hooks.setChannelSource(channel, path);
}

template <class Log, class Parse>
std::optional<Log> RunLoader::readLog(const QString &path, std::initializer_list<int> channels, Parse parse)
{
    if (m_ahead && m_ahead->has<Log>(path)) {
        announce(path, channels);
        return m_ahead->take<Log>(path);
    }
    const std::optional<LogFile> file = openLog(path, channels);
    if (!file)
        return std::nullopt;
    return parse(file->text());
}

void RunLoader::applyOutcome(const ParseOutcome &outcome)
{
    if (outcome.timeBase) {
        m_run.timeBase = *outcome.timeBase;
        m_run.startDate = outcome.date; // the clock of the time base and its date go together
    }
    if (outcome.error)
        reportLoadError(outcome.error->message);
}

void RunLoader::ReadLog(const LoadStep &step)
{
    std::visit([this](const auto &s) { readStep(s); }, step);
    m_run.shareEqualSeconds(); // at once, so a log's own copy goes before the next is read
}

void RunLoader::readStep(const SeriesStep &step)
{
    std::optional<SeriesLog> log = readLog<SeriesLog>(step.path, {step.channel}, ParseSeriesLog);
    if (!log)
        return; // a missing file leaves whatever the slot holds
    m_run.newSampleList(step.channel) = std::move(log->samples);
    m_run.roundedStamps[std::size_t(step.channel)] = false;
    applyOutcome(*log);
}

void RunLoader::readStep(const PumpStep &step)
{
    const PumpChannels &c = step.channels;
    // The sources are set for columns 2, 3, 5, then 4.
    std::optional<PumpLog> log =
        readLog<PumpLog>(step.path, {c.desiredFlow, c.pressure, c.column5, c.column4},
                         [form = step.form](std::string_view text) { return ParsePumpLog(text, form); });
    if (!log)
        return; // a missing file leaves whatever the slots hold
    const Channel columnChannels[4] = {c.desiredFlow, c.pressure, c.column4, c.column5}; // file columns 2..5
    for (std::size_t i = 0; i < log->columns.size(); ++i)
        if (isSampleChannel(columnChannels[i])) {
            m_run.newSampleList(columnChannels[i]) = std::move(log->columns[i]);
            m_run.roundedStamps[std::size_t(columnChannels[i])] = true;
        }
    applyOutcome(*log);
}

void RunLoader::readStep(const CommandStep &step)
{
    const std::optional<LogFile> file = openLog(step.path, {step.channel});
    if (!file)
        return; // a missing file leaves whatever the slot holds
    CommandLogInput input;
    input.timeBase = m_run.timeBase;
    input.expert = m_hooks.expertMode();
    input.flowSensorA = &m_run.samples(chFlowSensorA);
    input.flowSensorB = &m_run.samples(chFlowSensorB);
    CommandLog log = ParseCommandLog(file->text(), input);
    m_run.newActivityList() = std::move(log.activities);
    applyOutcome(log);
}

void RunLoader::readStep(const TemperatureStep &step)
{
    const QStringList matches = m_files->matching(step.folder, QStringLiteral("corvane-halden-lens*.txt"));
    const QString path = matches.isEmpty() ? QString() : matches.first();
    const TemperatureChannels &c = step.channels;
    const std::optional<LogFile> file = openLog(path, {c.lens1, c.lens2, c.lens3}); // no match: an empty name
    if (!file)
        return; // no temperature log: the slots stay as they are
    TemperatureLog log = ParseTemperatureLog(file->text());
    const Channel channels[3] = {c.lens1, c.lens2, c.lens3};
    for (std::size_t i = 0; i < 3; ++i) {
        m_run.newSampleList(channels[i]) = std::move(log.columns[i]);
        m_run.roundedStamps[std::size_t(channels[i])] = true;
    }
    applyOutcome(log);
}

void RunLoader::readStep(const AutosamplerStep &step)
{
    std::optional<AutosamplerLog> log = readLog<AutosamplerLog>(step.path, {step.channel}, ParseAutosamplerLog);
    if (!log)
        return; // a missing file leaves whatever the slot holds
    for (const QString &caption : log->captions)
        m_hooks.setChannelCaption(step.channel, caption);
    m_run.newSampleList(step.channel) = std::move(log->samples);
    m_run.roundedStamps[std::size_t(step.channel)] = true;
    applyOutcome(*log);
}

int RunLoader::checkSampling(const QString &path)
{
    SampleGaps gaps;
    try {
        if (m_ahead && m_ahead->has<SampleGaps>(path)) {
            std::optional<SampleGaps> ahead = m_ahead->take<SampleGaps>(path);
            gaps = ahead ? std::move(*ahead) : CheckSampleGaps({});
        } else {
            const std::optional<LogFile> file = m_files->open(path);
            gaps = CheckSampleGaps(file ? file->text() : std::string_view{});
        }
    } catch (const FileOpenError &) {
        return 0;
    }
    if (gaps.statistics)
        m_hooks.trace(gaps.traceLine(path));
    return gaps.missingPercent;
}

} // namespace runscope
