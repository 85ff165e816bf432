// The command log's "Starting job" and "Ended job" lines become activities in lanes.
#include "commandlogreader.h"

#include "logparsers.h"
#include "readerkit.h"
#include "samplesearch.h"
#include "stringtokenizer.h"

#include <vector>

namespace runscope {

namespace {

bool isBlankPiece(const QString &piece)
{
    for (QChar c : piece)
        if (c.unicode() > ' ')
            return false;
    return true;
}

// One row of bands while reading: its most recent activity's times and colour.
struct Lane {
    std::int32_t start = 0;
    std::int32_t end = -1;
    std::uint32_t color = kActivityColorB;
};

} // namespace

QStringList QuotedItems(const QString &line)
{
    QStringList items;
    TStringTokenizer tokens(line, QStringLiteral("'"));
    if (!tokens.HasMoreTokens())
        return items;
    tokens.NextToken(); // the text before the first quote
    while (tokens.HasMoreTokens()) {
        const QString piece = tokens.NextToken();
        if (isBlankPiece(piece))
            continue;
        if (!tokens.HasMoreTokens())
            break; // text after the last quote is no name
        items.append(piece);
    }
    return items;
}

std::optional<QString> QuotedItem(const QString &line, int n)
{
    const QStringList items = QuotedItems(line);
    if (n < 0 || n >= items.size())
        return std::nullopt;
    return items.at(n);
}

TaskData *FindLastTask(ActivityList &list, const QString &name)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->name == name)
            return &*it;
    return nullptr;
}

CommandLog ParseCommandLog(std::string_view text, const CommandLogInput &input)
{
    CommandLog result;
    LineReader firstLine(text);
    std::string_view line;
    if (!firstLine.next(line))
        return result;
    if (!contains(line, "Starting job") && !contains(line, "(halden-vireo-spray, column-heating)"))
        return result; // not a command log with jobs
    result.hasJobs = true;

    static const SampleList kNoSamples;
    const SampleList &flowA = input.flowSensorA ? *input.flowSensorA : kNoSamples;
    const SampleList &flowB = input.flowSensorB ? *input.flowSensorB : kNoSamples;
    ActivityList &activities = result.activities;
    reader::readProtected(text, line, result, [&] {
        std::vector<Lane> lanes;
        RollOver rollOver;
        std::int32_t timeBase = input.timeBase;
        LineReader lines(text);
        while (lines.next(line)) {
            const bool isStart = contains(line, "Starting job");
            if (!isStart && !contains(line, "Ended job"))
                continue;
            const StampTime stamp = readStamp(line, 12, false);
            const std::int64_t absolute = rollOver.absolute(stamp);
            if (timeBase == 0) {
                timeBase = toSeconds(absolute);
                result.timeBase = timeBase;
            }
            const std::int32_t t = toSeconds(absolute - timeBase);
            const QString lineText = latin1(line);

            for (const QString &name : QuotedItems(lineText)) {
                if (isStart) {
                    // The first lane whose job has ended, unless that job is a zero-length one
                    // at this very second (its band would be hidden).
                    std::size_t laneIndex = 0;
                    while (laneIndex < lanes.size() &&
                           (lanes[laneIndex].end == -1 || (lanes[laneIndex].start == t && lanes[laneIndex].end == t)))
                        ++laneIndex;
                    if (laneIndex == lanes.size())
                        lanes.emplace_back();
                    Lane &lane = lanes[laneIndex];
                    lane.color = lane.color == kActivityColorB ? kActivityColorA : kActivityColorB;
                    TaskData task;
                    task.name = name;
                    task.start = t;
                    task.end = -1;
                    task.color = lane.color;
                    task.lane = static_cast<std::int32_t>(laneIndex);
                    activities.push_back(std::move(task));
                    lane.start = t;
                    lane.end = -1;
                } else {
                    TaskData *task = FindLastTask(activities, name);
                    if (!task)
                        continue;
                    task->end = t;
                    if (task->lane >= 0 && static_cast<std::size_t>(task->lane) < lanes.size())
                        lanes[static_cast<std::size_t>(task->lane)].end = t;
                    if (input.expert) {
                        task->info[8] = QStringLiteral("A vol: ") +
                                        formatFixed(AreaBetween(flowA, task->start, task->end), 2) +
                                        QStringLiteral(" nl");
                        task->info[9] = QStringLiteral("B vol: ") +
                                        formatFixed(AreaBetween(flowB, task->start, task->end), 2) +
                                        QStringLiteral(" nl");
                    }
                }
            }
        }
    });
    return result;
}

} // namespace runscope
