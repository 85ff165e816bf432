// The loader's one-file steps: the file's bytes into its parser, the parsed
// columns into channel slots, and the hooks around them in the order the user sees them.
#include "loadahead.h"
#include "runloader.h"

#include <QFileInfo>

namespace runscope {

std::optional<LogFile> RunLoader::openLog(const QString &path, std::initializer_list<int> channels)
{
    announce(path, channels);
    return m_files.open(path);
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

void RunLoader::ReadSeriesLog(int channel, const QString &path)
{
    std::optional<SeriesLog> log = readLog<SeriesLog>(path, {channel}, ParseSeriesLog);
    if (!log)
        return; // a missing file leaves whatever the slot holds
    m_run.newSampleList(channel) = std::move(log->samples);
    m_run.roundedStamps[std::size_t(channel)] = false;
    applyOutcome(*log);
}

void RunLoader::ReadPumpLog(int col2, int col3, const QString &path, int col5, int col4)
{
    if (col4 >= chNone)
        readPumpFile(PumpForm::TwoValue, path, {col2, col3, col5, col4});
    else
        readPumpFile(PumpForm::FourValue, path, {col2, col3, col5, col4});
}

void RunLoader::ReadSamplePumpLog(int col2, int col3, const QString &path, int spare, int col4)
{
    readPumpFile(PumpForm::SamplePump, path, {col2, col3, spare, col4});
}

// `channels` in the order of the reader's arguments: columns 2 and 3, then the channel of
// the four-value form's column 5, then that of column 4 (the sources are set in this order).
void RunLoader::readPumpFile(PumpForm form, const QString &path, std::initializer_list<int> channels)
{
    std::optional<PumpLog> log =
        readLog<PumpLog>(path, channels, [form](std::string_view text) { return ParsePumpLog(text, form); });
    if (!log)
        return; // a missing file leaves whatever the slots hold
    const int *ch = channels.begin();
    const int columnChannels[4] = {ch[0], ch[1], ch[3], ch[2]}; // file columns 2, 3, 4, 5
    for (std::size_t i = 0; i < log->columns.size(); ++i)
        if (isSampleChannel(columnChannels[i])) {
            m_run.newSampleList(columnChannels[i]) = std::move(log->columns[i]);
            m_run.roundedStamps[std::size_t(columnChannels[i])] = true;
        }
    applyOutcome(*log);
}

void RunLoader::ReadCommandLog(int channel, const QString &path)
{
    const std::optional<LogFile> file = openLog(path, {channel});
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

void RunLoader::ReadTemperatureLog(int ch1, int ch2, const QString &folder, int ch3)
{
    const QStringList matches = m_files.matching(folder, QStringLiteral("corvane-halden-lens*.txt"));
    const QString path = matches.isEmpty() ? QString() : matches.first();
    const std::optional<LogFile> file = openLog(path, {ch1, ch2, ch3}); // no match: an empty name
    if (!file)
        return; // no temperature log: the slots stay as they are
    TemperatureLog log = ParseTemperatureLog(file->text());
    const int channels[3] = {ch1, ch2, ch3};
    for (std::size_t i = 0; i < 3; ++i) {
        m_run.newSampleList(channels[i]) = std::move(log.columns[i]);
        m_run.roundedStamps[std::size_t(channels[i])] = true;
    }
    applyOutcome(log);
}

void RunLoader::ReadAutosamplerLog(int channel, const QString &path)
{
    std::optional<AutosamplerLog> log = readLog<AutosamplerLog>(path, {channel}, ParseAutosamplerLog);
    if (!log)
        return; // a missing file leaves whatever the slot holds
    for (const QString &caption : log->captions)
        m_hooks.setChannelCaption(channel, caption);
    m_run.newSampleList(channel) = std::move(log->samples);
    m_run.roundedStamps[std::size_t(channel)] = true;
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
            const std::optional<LogFile> file = m_files.open(path);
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
