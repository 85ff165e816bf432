// The command log's "Starting job" and "Ended job" lines become activities in lanes.
#include "commandlogreader.h"

#include "numbers.h"
#include "runloader.h"
#include "samplesearch.h"
#include "stringtokenizer.h"
#include "textlines.h"
#include "timestamp.h"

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

void RunLoader::ReadCommandLog(int channel, const QString &path)
{
    const std::optional<LogFile> file = openLog(path, {channel});
    if (!file)
        return; // a missing file leaves whatever the slot holds
    ActivityList &activities = m_run.newActivityList();
    const std::string_view text = file->text();
    LineReader firstLine(text);
    std::string_view line;
    if (!firstLine.next(line))
        return;
    if (!contains(line, "Starting job") && !contains(line, "(halden-vireo-spray, column-heating)"))
        return; // not a command log with jobs

    const bool expert = m_hooks.expertMode();
    runProtected([&] {
        std::vector<Lane> lanes;
        RollOver rollOver;
        LineReader lines(text);
        while (lines.next(line)) {
            const bool isStart = contains(line, "Starting job");
            if (!isStart && !contains(line, "Ended job"))
                continue;
            const StampTime stamp = readStamp(line, 12, false);
            const std::int64_t absolute = rollOver.absolute(stamp);
            if (m_run.timeBase == 0)
                m_run.timeBase = toSeconds(absolute);
            const std::int32_t t = toSeconds(absolute - m_run.timeBase);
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
                    if (expert) {
                        task->info[8] = QStringLiteral("A vol: ") +
                                        formatFixed(AreaBetween(m_run.samples(chFlowSensorA), task->start, task->end), 2) +
                                        QStringLiteral(" nl");
                        task->info[9] = QStringLiteral("B vol: ") +
                                        formatFixed(AreaBetween(m_run.samples(chFlowSensorB), task->start, task->end), 2) +
                                        QStringLiteral(" nl");
                    }
                }
            }
        }
    });
}

} // namespace runscope
