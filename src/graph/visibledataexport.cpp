/*
 * Builds the CSV of the visible data. Every shown channel's samples inside the range are keyed by
 * stamp, and the union of the stamps orders the rows. stampText and CsvField format the time
 * column and the headings.
 */
#include "visibledataexport.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace runscope {

namespace {

using Stamp = std::pair<std::int32_t, std::uint16_t>; // seconds, milliseconds

QString stampText(const RunData &run, const Stamp &stamp, const std::optional<QDate> &date, bool millis)
{
    const std::int64_t total = std::int64_t(run.timeBase) + stamp.first;
    QString text;
    if (date) {
        // Floor division puts times before midnight on the day before. A total of -10 gives days
        // -1 and 23:59:50, and 90061 gives the next day at 01:01:01.
        const std::int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
        const std::int64_t inDay = total - days * 86400;
        text = date->addDays(days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
               + QStringLiteral("%1:%2:%3")
                     .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
                     .arg(inDay / 60 % 60, 2, 10, QLatin1Char('0'))
                     .arg(inDay % 60, 2, 10, QLatin1Char('0'));
    } else {
        // Without a date, hours run past 24, so 90061 gives 25:01:01. Negative totals show as
        // 00:00:00.
        const std::int64_t t = std::max<std::int64_t>(total, 0);
        text = QStringLiteral("%1:%2:%3")
                   .arg(t / 3600, 2, 10, QLatin1Char('0'))
                   .arg(t / 60 % 60, 2, 10, QLatin1Char('0'))
                   .arg(t % 60, 2, 10, QLatin1Char('0'));
    }
    if (millis)
        text += QStringLiteral(".%1").arg(int(stamp.second), 3, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString CsvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    // Fields with no comma, quote, CR or LF go out as they are; a"b becomes "a""b".
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

VisibleDataExport BuildVisibleDataCsv(const RunData &run, const std::vector<ExportChannel> &shown,
                                      std::int64_t first, std::int64_t last, std::optional<QDate> runDate)
{
    VisibleDataExport out;
    // When no channel is shown, or when no stamp falls in the range, csv stays empty and problem
    // is set.
    if (shown.empty()) {
        out.problem = QString::fromLatin1(kNoChannelShown);
        return out;
    }
    // Each shown channel's values by stamp; the first sample of a stamp wins.
    std::vector<std::map<Stamp, double>> columns(shown.size());
    std::set<Stamp> stamps;
    bool anyMillis = false;
    for (std::size_t c = 0; c < shown.size(); ++c) {
        // A channel that fails isSampleChannel still gets its heading and an empty cell in every
        // row.
        if (!isSampleChannel(shown[c].channel))
            continue;
        for (const SampleData &s : run.samples(shown[c].channel)) {
            if (s.seconds < first || s.seconds > last)
                continue;
            const Stamp key{s.seconds, s.millis};
            columns[c].emplace(key, s.value);
            // The set orders stamps by seconds, then by milliseconds.
            stamps.insert(key);
            anyMillis = anyMillis || s.millis != 0;
        }
    }
    if (stamps.empty()) {
        out.problem = QString::fromLatin1(kNothingVisible);
        return out;
    }

    const QString crlf = QStringLiteral("\r\n");
    QString text;
    QStringList heading{QStringLiteral("Time")};
    for (const ExportChannel &ch : shown)
        heading << CsvField(ch.caption);
    text += heading.join(QLatin1Char(',')) + crlf;
    // The C locale writes '.' as the decimal point whatever the user's locale is.
    const QLocale c = QLocale::c();
    for (const Stamp &stamp : stamps) {
        text += stampText(run, stamp, runDate, anyMillis);
        for (const auto &column : columns) {
            // Each column adds its comma even without a value, so the cells stay aligned with the
            // heading.
            text += QLatin1Char(',');
            const auto it = column.find(stamp);
            if (it != column.end() && !std::isnan(it->second))
                text += c.toString(it->second, 'g', QLocale::FloatingPointShortest);
        }
        text += crlf;
        ++out.rows;
    }
    out.csv = text.toUtf8();
    return out;
}

} // namespace runscope
