// The command log's "Starting job" and "Ended job" lines become activities in lanes.
#include "commandlogreader.h"

#include "lanetable.h"
#include "logparsers.h"
#include "readerkit.h"
#include "samplesearch.h"
#include "stringtokenizer.h"

#include <QHash>

#include <utility>
#include <vector>

namespace runscope {

namespace {

// Every character at or below space, control characters included, counts as blank; an empty piece
// is blank too.
bool isBlankPiece(const QString &piece)
{
    for (QChar c : piece)
        if (c.unicode() > ' ')
            return false;
    return true;
}

} // namespace

// Splits on single quotes and drops the text before the first quote. Each later non-blank piece is
// kept if another piece follows it, so non-blank text between two names counts as an item too.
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
        // The last piece has no quote after it, so it is not taken as a name.
        if (!tokens.HasMoreTokens())
            break; // text after the last quote is no name
        items.append(piece);
    }
    return items;
}

std::optional<QString> QuotedItem(const QString &line, int n)
{
    const QStringList items = QuotedItems(line);
    // A negative n or one past the last name gives nullopt.
    if (n < 0 || n >= items.size())
        return std::nullopt;
    return items.at(n);
}

// Scans from the back, so among duplicate names the latest wins, finished or not; the cost is
// linear in the list.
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
    // Only the first line decides; otherwise hasJobs stays false and no activities are read.
    if (!contains(line, "Starting job") && !contains(line, "(halden-vireo-spray, column-heating)"))
        return result; // not a command log with jobs
    result.hasJobs = true;

    static const SampleList kNoSamples;
    // A missing flow series counts as empty, so AreaBetween gets an empty list instead of null.
    const SampleList &flowA = input.flowSensorA ? *input.flowSensorA : kNoSamples;
    const SampleList &flowB = input.flowSensorB ? *input.flowSensorB : kNoSamples;
    ActivityList &activities = result.activities;
    reader::readProtected(text, line, result, [&] {
        LaneTable lanes;
        // The entry is overwritten at every start, so an end closes the most recent start of that
        // name, even one already ended; this replaces FindLastTask's linear scan.
        QHash<QString, std::size_t> lastByName;                  // name -> index of its latest activity
        QHash<quint64, std::pair<QString, QString>> volumeTexts; // (start, end) -> info 8 and 9
        RollOver rollOver;
        std::int32_t timeBase = input.timeBase;
        LineReader lines(text);
        while (lines.next(line)) {
            const bool isStart = contains(line, "Starting job");
            if (!isStart && !contains(line, "Ended job"))
                continue;
            const StampTime stamp = readStamp(line, 12, false);
            const std::int64_t absolute = rollOver.absolute(stamp);
            // A time base of 0 means none was given; the first job line's time becomes the base
            // and is reported in the result.
            if (timeBase == 0) {
                timeBase = toSeconds(absolute);
                result.timeBase = timeBase;
            }
            const std::int32_t t = toSeconds(absolute - timeBase);
            const QString lineText = latin1(line);

            // One line may start or end several jobs, one per quoted name.
            for (const QString &name : QuotedItems(lineText)) {
                if (isStart) {
                    const std::size_t laneIndex = lanes.choose(t);
                    // Colours alternate within a lane: after a B job the next is A, otherwise B. A
                    // new lane holds colour B, so its first job is A.
                    const std::uint32_t color =
                        lanes[laneIndex].color == kActivityColorB ? kActivityColorA : kActivityColorB;
                    TaskData task;
                    task.name = name;
                    task.start = t;
                    task.end = -1;
                    task.color = color;
                    task.lane = static_cast<std::int32_t>(laneIndex);
                    // The index is taken before push_back, so it points at the task being added.
                    lastByName.insert(name, activities.size());
                    activities.push_back(std::move(task));
                    lanes.start(laneIndex, t, color);
                } else {
                    // The latest activity of that name, finished ones included.
                    const auto found = lastByName.constFind(name);
                    // An end with no earlier start of that name is ignored.
                    if (found == lastByName.cend())
                        continue;
                    TaskData *task = &activities[*found];
                    task->end = t;
                    if (task->lane >= 0 && static_cast<std::size_t>(task->lane) < lanes.size())
                        lanes.end(static_cast<std::size_t>(task->lane), t);
                    if (input.expert) {
                        // Jobs that ran over the same seconds share their texts: many names
                        // ending on one line cost one sum each range, not one per name.
                        const quint64 key = (quint64(quint32(task->start)) << 32) | quint32(task->end);
                        auto texts = volumeTexts.constFind(key);
                        if (texts == volumeTexts.cend()) {
                            texts = volumeTexts.insert(key,
                                                       {QStringLiteral("A vol: ") +
                                                            formatFixed(AreaBetween(flowA, task->start, task->end), 2) +
                                                            QStringLiteral(" nl"),
                                                        QStringLiteral("B vol: ") +
                                                            formatFixed(AreaBetween(flowB, task->start, task->end), 2) +
                                                            QStringLiteral(" nl")});
                        }
                        // Fields 8 and 9 of the task's info hold the A and B volume texts, each
                        // with two decimals.
                        task->info[8] = texts->first;
                        task->info[9] = texts->second;
                    }
                }
            }
        }
    });
    return result;
}

} // namespace runscope
