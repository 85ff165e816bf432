/*
 * Turns a TicketInput into a self-contained HTML ticket page. ticketFigures first cuts the run
 * down to the input's inclusive time range: per-channel sample count, minimum, maximum and mean,
 * the jobs that overlap the range, the error entries and a capped list of command log lines.
 * buildTicketReport then lays the input and these figures out as a list of lines, escaping every
 * text that comes from logs, file names or the user. saveTicketReport writes the lines as UTF-8
 * with newline endings through QSaveFile. The picture travels inside the page as a base64 data
 * URL, so the page needs no other file.
 */
#include "ticketreport.h"

#include "graph/render/timeformat.h"
#include "views/htmlpage.h"

#include <QDateTime>
#include <QSaveFile>

#include <cmath>
#include <limits>

namespace runscope {

namespace {

QString esc(const QString &text)
{
    return htmlEscape(text);
}

QString cssColor(std::uint32_t bgr)
{
    // Swaps the low and high bytes: 0x0000FF becomes 0xFF0000 and is written "#ff0000", padded
    // with zeros to six digits.
    const std::uint32_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

QString number(double v)
{
    // Ten significant digits: 1234.5 stays "1234.5", and 1e12 becomes "1e+12".
    return QString::number(v, 'g', 10);
}

QString optionalNumber(const std::optional<double> &v)
{
    return v ? number(*v) : QStringLiteral("&ndash;");
}

// Run time as the time axis writes it; negative times (before the run) with a minus.
QString runTime(std::int64_t seconds)
{
    // -90 is written as "-" followed by FormatSeconds(90).
    return seconds < 0 ? QLatin1String("-") + FormatSeconds(-seconds) : FormatSeconds(seconds);
}

// Each cell gets the tag named by `cell`: td for data, th for headings.
QString row(const QStringList &cells, const QLatin1String &cell = QLatin1String("td"))
{
    QString r = QStringLiteral("<tr>");
    for (const QString &c : cells)
        r += QLatin1Char('<') + cell + QLatin1Char('>') + c + QLatin1String("</") + cell + QLatin1Char('>');
    return r + QLatin1String("</tr>");
}

// The page's styles colour the classes fatal, error and warning.
QString severityClass(ErrorSeverity s)
{
    return severityName(s);
}

} // namespace

// Both ends of the range are included and NaN values are skipped. Minimum, maximum and mean stay
// empty when no sample is left, and the report then shows a dash.
ChannelFigures channelFigures(int channel, const SampleList &samples, std::int64_t first, std::int64_t last)
{
    ChannelFigures f;
    f.channel = channel;
    // Starting at plus and minus infinity lets the first sample set both bounds.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    double sum = 0;
    for (const SampleData &s : samples) {
        if (s.seconds < first || s.seconds > last || std::isnan(s.value))
            continue;
        ++f.samples;
        lo = std::min(lo, s.value);
        hi = std::max(hi, s.value);
        sum += s.value;
    }
    if (f.samples > 0) {
        f.minimum = lo;
        f.maximum = hi;
        f.mean = sum / double(f.samples);
    }
    return f;
}

TicketFigures ticketFigures(const TicketInput &input)
{
    TicketFigures figures;
    const RunData &run = *input.run;
    const std::int64_t first = input.firstSecond;
    const std::int64_t last = input.lastSecond;
    // Only shown channels that are sample channels get figures.
    for (const TicketChannel &c : input.channels)
        if (isSampleChannel(c.channel))
            figures.channels.push_back(channelFigures(c.channel, run.samples(c.channel), first, last));
    for (const TaskData &task : run.activities()) {
        // A negative end means the job is still running, so it counts once it has started by
        // `last`. A job from 50 to 80 overlaps a range from 70 to 100.
        const std::int64_t end = task.end < 0 ? std::numeric_limits<std::int64_t>::max() : task.end;
        if (task.start <= last && end >= first)
            figures.jobs.push_back(&task);
    }
    figures.errors = entriesBetween(input.errorEntries, first, last);
    LogClock clock(RunClockBase{run.timeBase, run.startDate});
    for (const QString &line : input.commandLog) {
        const std::optional<EntryStamp> stamp = readEntryStamp(line);
        if (!stamp)
            continue;
        // Command log stamps go through the same clock base as the error entries, so both land in
        // run seconds. Lines without a stamp are skipped.
        const std::int64_t seconds = clock.secondsOf(*stamp);
        if (seconds < first || seconds > last)
            continue;
        // Every line in the range is counted, but only the first kMaxLogLines are kept. The report
        // states the difference.
        if (++figures.commandLogInRange <= kMaxLogLines)
            figures.commandLog.push_back({seconds, line});
    }
    return figures;
}

QString runStartText(const RunData &run)
{
    // With a start date, timeBase counts seconds from that date's midnight and may roll into the
    // next day.
    if (run.startDate)
        return QDateTime(*run.startDate, QTime(0, 0))
            .addSecs(run.timeBase)
            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Without a date, timeBase is wrapped into one day: -3600 gives -3600 + 86400 = 82800, shown
    // as "23:00:00".
    const std::int64_t s = ((std::int64_t(run.timeBase) % 86400) + 86400) % 86400;
    return QTime(0, 0).addSecs(int(s)).toString(QStringLiteral("HH:mm:ss"));
}

QStringList buildTicketReport(const TicketInput &input, const TicketFigures &figures)
{
    const RunData &run = *input.run;
    QStringList page;
    page << QStringLiteral("<!DOCTYPE html>");
    page << QStringLiteral("<html><head><meta charset=\"utf-8\">");
    // Nothing but the inline picture and styles may load, whatever a log holds.
    page << QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
                           "style-src 'unsafe-inline'\">");
    page << QLatin1String("<title>Ticket report: ") + esc(input.runName) + QLatin1String("</title>");
    page << QStringLiteral(
        "<style>body{font-family:sans-serif;font-size:10pt;margin:1.5em}table{border-collapse:collapse;margin:0.4em "
        "0}th,td{border:1px solid #aaa;padding:2px 6px;text-align:left;vertical-align:top}th{background:#e4eaf1}"
        "img{max-width:100%;border:1px solid #aaa}h2{margin-top:1.2em;border-bottom:2px solid "
        "#6e94b9}.fatal,.error{color:#c00000;font-weight:bold}.warning{color:#b06000}.problem{color:#c00000}"
        "pre{white-space:pre-wrap;font-size:9pt}@media print{h2{break-after:avoid}tr{break-inside:avoid}}</style>");
    page << QStringLiteral("</head><body>");
    page << QLatin1String("<h1>Ticket report: ") + esc(input.runName) + QLatin1String("</h1>");

    page << QStringLiteral("<h2>Run</h2><table>");
    page << row({QStringLiteral("Source"), esc(input.source)});
    page << row({QStringLiteral("Run folder"), esc(input.runFolder)});
    page << row({QStringLiteral("Start"), esc(runStartText(run))});
    page << row({QStringLiteral("Duration"), runTime(run.totalSeconds)});
    page << row({QStringLiteral("File set"), esc(input.fileSet)});
    // A negative percentage means the check was not run.
    page << row({QStringLiteral("Missing data"), run.missingPercent < 0
                                                     ? QStringLiteral("not checked")
                                                     : QString::number(run.missingPercent) + QLatin1String(" %")});
    page << QStringLiteral("</table>");

    page << QStringLiteral("<h2>Graph</h2>");
    // The range is shown both as axis time and as raw run seconds.
    page << QLatin1String("<p>Time range: ") + runTime(input.firstSecond) + QLatin1String(" to ") +
                runTime(input.lastSecond) + QLatin1String(" (run seconds ") + QString::number(input.firstSecond) +
                QLatin1String(" to ") + QString::number(input.lastSecond) + QLatin1String(")</p>");
    if (!input.picturePng.isEmpty())
        page << QLatin1String("<img alt=\"The graph as shown\" src=\"data:image/png;base64,") +
                    QString::fromLatin1(input.picturePng.toBase64()) + QLatin1String("\">");

    page << QStringLiteral("<h2>Channels in the time range</h2><table>");
    page << row({QStringLiteral("Channel"), QStringLiteral("Caption"), QStringLiteral("Samples"),
                 QStringLiteral("Minimum"), QStringLiteral("Maximum"), QStringLiteral("Mean")},
                QLatin1String("th"));
    for (const ChannelFigures &f : figures.channels) {
        QString caption;
        std::uint32_t color = 0;
        // Caption and colour come from the matching shown channel. With no match they stay empty
        // and black.
        for (const TicketChannel &c : input.channels)
            if (c.channel == f.channel)
                caption = c.caption, color = c.color;
        // &#9632; is a filled square drawn in the channel's colour.
        page << row({QString::number(f.channel),
                     QLatin1String("<span style=\"color:") + cssColor(color) + QLatin1String("\">&#9632;</span> ") +
                         esc(caption),
                     QString::number(f.samples), optionalNumber(f.minimum), optionalNumber(f.maximum),
                     optionalNumber(f.mean)});
    }
    page << QStringLiteral("</table>");

    page << QStringLiteral("<h2>Labels and areas</h2>");
    if (input.labels.empty()) {
        page << QStringLiteral("<p>None pinned.</p>");
    } else {
        page << QStringLiteral("<table>");
        page << row(
            {QStringLiteral("Channel"), QStringLiteral("Time"), QStringLiteral("Value"), QStringLiteral("Text")},
            QLatin1String("th"));
        // A label held by no channel shows -1 here.
        for (const TicketLabel &l : input.labels)
            page << row({QString::number(l.channel), runTime(l.seconds), number(l.value), esc(l.text)});
        page << QStringLiteral("</table>");
    }

    page << QStringLiteral("<h2>Jobs in the time range</h2>");
    if (figures.jobs.empty()) {
        page << QStringLiteral("<p>None.</p>");
    } else {
        page << QStringLiteral("<table>");
        page << row({QStringLiteral("Job"), QStringLiteral("Start"), QStringLiteral("End"), QStringLiteral("Details")},
                    QLatin1String("th"));
        for (const TaskData *task : figures.jobs) {
            QStringList details;
            // Empty and "0" details are left out.
            for (const QString &info : task->info)
                if (!info.isEmpty() && info != QLatin1String("0"))
                    details << esc(info);
            page << row({esc(task->name), runTime(task->start),
                         task->end < 0 ? QStringLiteral("still running") : runTime(task->end),
                         details.join(QLatin1String(", "))});
        }
        page << QStringLiteral("</table>");
    }

    page << QStringLiteral("<h2>Error entries in the time range</h2>");
    if (figures.errors.empty()) {
        page << QStringLiteral("<p>None.</p>");
    } else {
        page << QStringLiteral("<table>");
        page << row({QStringLiteral("Time"), QStringLiteral("Stamp"), QStringLiteral("Log"), QStringLiteral("Line"),
                     QStringLiteral("Severity"), QStringLiteral("Text")},
                    QLatin1String("th"));
        // row() starts with the four characters "<tr>"; mid(4) drops them so that the opening tag
        // carrying the severity class takes their place.
        for (const ErrorEntry &e : figures.errors)
            page << QLatin1String("<tr class=\"") + severityClass(e.severity) + QLatin1String("\">") +
                        row({runTime(e.seconds), esc(e.stamp), esc(e.fileName), QString::number(e.lineNumber),
                             esc(e.level.isEmpty() ? severityName(e.severity) : e.level), esc(e.text)})
                            .mid(4);
        page << QStringLiteral("</table>");
    }

    page << QStringLiteral("<h2>Command log in the time range</h2>");
    if (figures.commandLog.empty()) {
        page << QStringLiteral("<p>None.</p>");
    } else {
        page << QStringLiteral("<pre>");
        for (const TicketFigures::LogLine &l : figures.commandLog)
            page << esc(l.text);
        page << QStringLiteral("</pre>");
        // Shown only when the cap in ticketFigures cut lines off.
        if (figures.commandLogInRange > std::int64_t(figures.commandLog.size()))
            page << QLatin1String("<p>...and ") +
                        QString::number(figures.commandLogInRange - std::int64_t(figures.commandLog.size())) +
                        QLatin1String(" more lines in the time range.</p>");
    }
    page << QStringLiteral("</body></html>");
    return page;
}

bool saveTicketReport(const QString &path, const QStringList &lines)
{
    // The target is replaced only when commit succeeds, and every line, the last included, ends
    // with "\n".
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    }
    return file.commit();
}

} // namespace runscope
