/*
 * Builds the index record of one run from the files a RunFiles exposes. summarizeRun first loads
 * the run through RunLoader with hooks that answer prompts with OK. From the loaded data it takes
 * the duration, the missing share, per-channel figures, the pressure sparkline and the job list.
 * It then reads the raw logs directly: pump or pressure logs for the start stamp, the command log
 * for flush-air starts, the error logs for problem lines, and the search folder's XML files for
 * method and serial. Each helper fills only its own fields, and the raw-log steps run even when
 * the loader produced no data.
 */
#include "runsummary.h"

#include "logdata/loadhooks.h"
#include "logdata/runloader.h"
#include "logdata/timestamp.h"
#include "views/errorlogpages.h"

#include <QDate>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

namespace runscope::index {

namespace {

QString fileSetOf(const QString &folder, const RunFiles &files)
{
    // The first marker file found decides, in this order: pressureALog.txt gives "new",
    // pressure_a.txt gives "older", anything else gives "legacy".
    auto has = [&](const char *name) { return !files.findIgnoringCase(folder, QLatin1String(name)).isEmpty(); };
    if (has("pressureALog.txt"))
        return QStringLiteral("new");
    if (has("pressure_a.txt"))
        return QStringLiteral("older");
    return QStringLiteral("legacy");
}

ChannelFigures figuresOf(const SampleList &samples)
{
    ChannelFigures f;
    // present and samples count every sample, NaN included, so a channel holding only NaNs is
    // present with every figure NaN.
    f.present = !samples.empty();
    f.samples = static_cast<std::int64_t>(samples.size());
    double sum = 0;
    std::int64_t counted = 0;
    const double nan = std::nan("");
    f.min = f.max = f.mean = f.first = f.last = nan;
    // For values NaN, 2, 5, 3 the result is first 2, last 3, min 2, max 5, mean 10/3 and samples
    // 4.
    for (const SampleData &s : samples) {
        if (std::isnan(s.value))
            continue;
        if (counted == 0) {
            f.min = f.max = f.first = s.value;
        } else {
            f.min = std::min(f.min, s.value);
            f.max = std::max(f.max, s.value);
        }
        f.last = s.value;
        sum += s.value;
        ++counted;
    }
    if (counted > 0)
        f.mean = sum / static_cast<double>(counted);
    return f;
}

// A logged date in the form the instrument writes ("YYYY-MM-DD") or the European one
// ("DD.MM.YYYY"), as "YYYY-MM-DD"; "" for anything else.
QString isoDate(QStringView text)
{
    // The formats are tried in turn and the first valid date wins: "05.03.2024" and "2024/03/05"
    // both give "2024-03-05".
    for (const char *format : {"yyyy-MM-dd", "dd.MM.yyyy", "yyyy/MM/dd"}) {
        const QDate date = QDate::fromString(text.toString(), QLatin1String(format));
        if (date.isValid())
            return date.toString(Qt::ISODate);
    }
    return {};
}

QString clockText(const StampTime &t)
{
    // Each part is zero-padded to two digits, so 8, 5, 3 give "08:05:03".
    return QStringLiteral("%1:%2:%3")
        .arg(t.hours, 2, 10, QLatin1Char('0'))
        .arg(t.minutes, 2, 10, QLatin1Char('0'))
        .arg(t.seconds, 2, 10, QLatin1Char('0'));
}

// The first time stamp of a log with its date: a pump log's first data line (date, blank,
// time) or a series log's first line (time only).
QString firstStamp(std::string_view text, bool dated)
{
    LineReader lines(text);
    std::string_view line;
    // Only the first non-heading line is used; a line that fails to parse ends the search with ""
    // and the next line is not tried.
    while (lines.next(line)) {
        if (dated && (contains(line, "time") || contains(line, "Voltage [V]")))
            continue; // a heading
        try {
            if (!dated)
                return QLatin1Char('T') + clockText(readStamp(line, 1));
            DateTimeStampStart start;
            const std::size_t p = start.startOf(line);
            const StampTime t = readStamp(line, p);
            // The date is the text before the blank that precedes the time: for "2024-03-05
            // 08:15:03" with p at 12, substr keeps the first 10 characters.
            const QString date = isoDate(QString::fromLatin1(line.substr(0, p > 1 ? p - 2 : 0)));
            return date + QLatin1Char('T') + clockText(t);
        } catch (...) {
            return {};
        }
    }
    return {};
}

// A folder name holding the date ("2024-03-05_08-15-03_..."), for logs that carry none.
QString dateInName(const QString &folder)
{
    const QString name = folder.mid(folder.lastIndexOf(QLatin1Char('/')) + 1);
    // "2024-03-05_08-15-03_x" gives "2024-03-05". A name shorter than ten characters, or one not
    // starting with a date, gives "", which leaves a start of "THH:MM:SS".
    return name.size() >= 10 ? isoDate(QStringView(name).left(10)) : QString();
}

QString startOf(const QString &folder, const RunFiles &files)
{
    // The pump logs are tried in this order and the first one that yields a stamp wins. When its
    // line carried no date, the date comes from the folder name.
    for (const char *name : {"Pump A.txt", "Pump B.txt", "Pump S.txt", "Pump A2.txt"}) {
        const QString path = files.findIgnoringCase(folder, QLatin1String(name));
        if (path.isEmpty())
            continue;
        const std::optional<LogFile> log = files.open(path);
        const QString stamp = log ? firstStamp(log->text(), true) : QString();
        if (!stamp.isEmpty())
            return stamp.startsWith(QLatin1Char('T')) ? dateInName(folder) + stamp : stamp;
    }
    // When no pump log gives a stamp, the first time of the undated pressure log is joined to the
    // folder-name date.
    const QString path = files.findIgnoringCase(folder, QStringLiteral("pressureALog.txt"));
    if (!path.isEmpty()) {
        const std::optional<LogFile> log = files.open(path);
        const QString stamp = log ? firstStamp(log->text(), false) : QString();
        if (!stamp.isEmpty())
            return dateInName(folder) + stamp;
    }
    return {};
}

int countFlushAir(const QString &folder, const RunFiles &files)
{
    const QString path = files.findIgnoringCase(folder, QStringLiteral("commandLog.txt"));
    const std::optional<LogFile> log = path.isEmpty() ? std::nullopt : files.open(path);
    if (!log)
        return 0;
    // Compared byte by byte: the words are ASCII, and no other Latin-1 letter folds to an
    // ASCII one (a QString made of every line cost more than the rest of the log's reading).
    constexpr std::string_view started = "'flush air' started";
    // The phrase is already lowercase, so only the log bytes need folding.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    int count = 0;
    LineReader lines(log->text());
    std::string_view line;
    while (lines.next(line)) {
        const auto at = std::search(line.begin(), line.end(), started.begin(), started.end(),
                                    [&](char a, char b) { return lower(a) == b; });
        // A line counts once, however often it holds the phrase.
        if (at != line.end())
            ++count;
    }
    return count;
}

void readErrorLogs(const QString &folder, const RunFiles &files, RunRecord &record)
{
    // errors counts every problem line, repeats included, while seen keeps errorTexts to one entry
    // per distinct text.
    std::set<QString> seen;
    for (const QString &path : files.matching(folder, QStringLiteral("*.log"))) {
        if (!isCurrentErrorLog(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)))
            continue;
        const std::optional<LogFile> log = files.open(path);
        if (!log)
            continue;
        LineReader lines(log->text());
        std::string_view raw;
        while (lines.next(raw)) {
            const QString line = QString::fromLatin1(raw);
            if (classifyErrorLogLine(line) != ErrorLineKind::Problem)
                continue;
            ++record.errors;
            // "date time<TAB>level<TAB>text": the stamp and the text.
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            // A tab at position 0 leaves no stamp. A line without tabs is all text and has no
            // stamp.
            const QString stamp = tab > 0 ? line.left(tab) : QString();
            const QString text = tab >= 0 ? line.mid(line.lastIndexOf(QLatin1Char('\t')) + 1) : line;
            if (seen.insert(text).second)
                record.errorTexts.append(text);
            if (!stamp.isEmpty()) {
                // The empty check is needed because "" sorts before any stamp; lastErrorTime needs
                // none, since any stamp sorts after "". Stamps are compared as text, which orders
                // them by time as long as they share one fixed-width format.
                if (record.firstErrorTime.isEmpty() || stamp < record.firstErrorTime)
                    record.firstErrorTime = stamp;
                if (stamp > record.lastErrorTime)
                    record.lastErrorTime = stamp;
            }
        }
    }
}

// The text of the first element named `element` (with `attribute`: that attribute of it).
QString firstXmlValue(const QByteArray &bytes, QLatin1String element, QLatin1String attribute = {})
{
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != element)
            continue;
        // Stops at the first element with this name. SkipChildElements keeps only the element's
        // own text, and a missing attribute yields "".
        return attribute.isEmpty() ? xml.readElementText(QXmlStreamReader::SkipChildElements)
                                   : xml.attributes().value(attribute).toString();
    }
    return {};
}

void readXmlFiles(const QString &searchFolder, const RunFiles &files, RunRecord &record)
{
    for (const QString &path : files.matching(searchFolder, QStringLiteral("*.xml"))) {
        const std::optional<LogFile> file = files.open(path);
        if (!file)
            continue;
        const QByteArray bytes(file->text().data(), static_cast<qsizetype>(file->text().size()));
        // configdump.xml supplies the serial, and every other XML file is a method candidate. Each
        // field keeps the first non-empty value in the order matching() lists the files, so a file
        // without a name leaves method for a later file to fill.
        const bool configuration = path.endsWith(QLatin1String("/configdump.xml"), Qt::CaseInsensitive);
        if (configuration && record.configuration.isEmpty())
            record.configuration = firstXmlValue(bytes, QLatin1String("instrument"), QLatin1String("serial"));
        else if (!configuration && record.method.isEmpty())
            record.method = firstXmlValue(bytes, QLatin1String("name")).trimmed();
    }
}

} // namespace

bool isCurrentErrorLog(const QString &fileName)
{
    // The whole name is compared, ignoring case: "Error.log" counts, "error.log.1" does not.
    for (const char *name : {"error.log", "errorServer.log", "protocol.log", "unhandleerrors.log", "message.log"})
        if (fileName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

RunRecord summarizeRun(const QString &runFolder, const QString &searchFolder, const RunFiles &files)
{
    RunRecord record;
    RunData run;
    RecordingLoadHooks hooks(PromptAnswer::Ok, false);
    RunLoader(run, hooks, files).LoadRun(runFolder);

    record.fileSet = fileSetOf(runFolder, files);
    // seconds falls back to 0 when no data loaded, while missingPercent is copied as the loader
    // left it.
    record.seconds = run.dataLoaded ? run.totalSeconds : 0;
    record.missingPercent = run.missingPercent;
    if (run.dataLoaded) {
        for (int ch = 0; ch < kChannelCount; ++ch) {
            if (!isSampleChannel(ch))
                continue;
            ChannelFigures f = figuresOf(run.samples(ch));
            const auto caption = hooks.captions.find(ch);
            // A caption reported through the loader hooks replaces the default one for that slot.
            // Slots that are not sample channels keep a default ChannelFigures with present false.
            f.caption = caption != hooks.captions.end() ? caption->second : QString::fromLatin1(channelCaption(ch));
            record.channels[static_cast<std::size_t>(ch)] = f;
        }
        // Slot 0 is the source of the pressure sparkline.
        record.pressure = sparklineOf(run.samples(0));
        for (const TaskData &task : run.activities())
            record.jobList.push_back({task.name, task.start, task.end});
    }
    // These steps read the log files directly and run whether or not the loader produced data.
    record.start = startOf(runFolder, files);
    record.flushAir = countFlushAir(runFolder, files);
    readErrorLogs(runFolder, files, record);
    readXmlFiles(searchFolder, files, record);
    return record;
}

} // namespace runscope::index
