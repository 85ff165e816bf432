#include "visibledataexport.h"

#include "graph/render/timeformat.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace runscope {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// Where a sample lies on the run's time axis, in milliseconds: the readers that count a
// stamp from 500 ms on as the next second took that second; the millisecond part undoes it.
std::int64_t sampleMillis(const SampleData &s, bool rounded)
{
    std::int64_t t = std::int64_t(s.seconds) * 1000 + s.millis;
    if (rounded && s.millis >= 500)
        t -= 1000;
    return t;
}

struct Point {
    std::int64_t ms;
    double value;
};

// The usual spacing of the samples: the median of neighbouring spacings, whole seconds
// once it is near a second or more (jittered logs written once a second).
std::int64_t samplingInterval(const std::vector<std::vector<Point>> &columns)
{
    constexpr std::size_t kLook = 20000; // enough spacings to know the usual one
    std::vector<std::int64_t> spacings;
    for (const auto &points : columns)
        for (std::size_t i = 1; i < points.size() && i <= kLook; ++i)
            if (points[i].ms > points[i - 1].ms)
                spacings.push_back(points[i].ms - points[i - 1].ms);
    if (spacings.empty())
        return 1000;
    const auto mid = spacings.begin() + std::ptrdiff_t(spacings.size() / 2);
    std::nth_element(spacings.begin(), mid, spacings.end());
    const std::int64_t median = *mid;
    if (median >= 750)
        return (median + 500) / 1000 * 1000;
    return std::max<std::int64_t>(median, 1);
}

QString twoDigits(std::int64_t v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The clock at `clockMs` (milliseconds after midnight of the run's first day).
QString dateTimeText(std::int64_t clockMs, const std::optional<QDate> &date)
{
    const std::int64_t day = floorDiv(clockMs, kMsPerDay);
    const std::int64_t inDay = clockMs - day * kMsPerDay;
    const std::int64_t seconds = inDay / 1000;
    QString text = twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
                   twoDigits(seconds % 60) + QStringLiteral(".%1").arg(inDay % 1000, 3, 10, QLatin1Char('0'));
    if (date)
        text = date->addDays(day).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + text;
    return text;
}

} // namespace

QString CsvField(const QString &text)
{
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); }))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CsvTextField(const QString &text)
{
    static const QString leading = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && leading.contains(text.front()))
        return CsvField(QLatin1Char('\'') + text);
    return CsvField(text);
}

VisibleDataExport BuildVisibleDataCsv(const RunData &run, const std::vector<ExportChannel> &shown, std::int64_t first,
                                      std::int64_t last)
{
    VisibleDataExport out;
    if (shown.empty()) {
        out.problem = QString::fromLatin1(kNoChannelShown);
        return out;
    }
    // Each shown channel's samples on the axis in milliseconds, in time order.
    std::vector<std::vector<Point>> columns(shown.size());
    std::int64_t anchor = std::numeric_limits<std::int64_t>::max();
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    for (std::size_t c = 0; c < shown.size(); ++c) {
        const int ch = shown[c].channel;
        if (!isSampleChannel(ch))
            continue;
        const bool rounded = run.roundedStamps[std::size_t(ch)];
        auto &points = columns[c];
        for (const SampleData &s : run.samples(ch))
            points.push_back({sampleMillis(s, rounded), s.value});
        std::stable_sort(points.begin(), points.end(), [](const Point &a, const Point &b) { return a.ms < b.ms; });
        if (!points.empty()) {
            anchor = std::min(anchor, points.front().ms);
            latest = std::max(latest, points.back().ms);
        }
    }
    if (anchor == std::numeric_limits<std::int64_t>::max()) {
        out.problem = QString::fromLatin1(kNothingVisible);
        return out;
    }
    const std::int64_t interval = samplingInterval(columns);

    // The instants whose nearest axis second lies in the visible range (and near a sample:
    // a view far wider than the run adds no rows).
    const std::int64_t fromMs = std::max(first * 1000 - 500, anchor - interval);
    const std::int64_t toMs = std::min(last * 1000 + 500, latest + interval); // excluded
    const std::int64_t n0 = -floorDiv(anchor - fromMs, interval);
    const std::int64_t n1 = floorDiv(toMs - 1 - anchor, interval);

    // A channel's value at an instant: its nearest sample from half an interval before up
    // to just under half an interval after; an earlier sample wins a tie.
    std::vector<std::size_t> cursor(columns.size(), 0);
    const auto valueAt = [&](std::size_t c, std::int64_t instant) -> std::optional<double> {
        const auto &points = columns[c];
        std::size_t &i = cursor[c];
        while (i < points.size() && 2 * (points[i].ms - instant) < -interval)
            ++i;
        std::optional<double> best;
        std::int64_t bestDistance = 0;
        for (std::size_t j = i; j < points.size() && 2 * (points[j].ms - instant) < interval; ++j) {
            const std::int64_t d = std::llabs(points[j].ms - instant);
            if (!best || d < bestDistance) {
                best = points[j].value;
                bestDistance = d;
            }
        }
        if (best && std::isnan(*best))
            return std::nullopt;
        return best;
    };

    const QString crlf = QStringLiteral("\r\n");
    const QLocale c = QLocale::c();
    QStringList rows;
    int lastFilled = -1;
    for (std::int64_t n = n0; n <= n1; ++n) {
        const std::int64_t instant = anchor + n * interval;
        QString cells;
        bool any = false;
        for (std::size_t col = 0; col < columns.size(); ++col) {
            cells += QLatin1Char(',');
            if (const std::optional<double> v = valueAt(col, instant)) {
                cells += c.toString(*v, 'g', QLocale::FloatingPointShortest);
                any = true;
            }
        }
        if (!any && rows.isEmpty())
            continue; // rows start at the first instant with a value
        const std::int64_t axisSecond = floorDiv(instant + 500, 1000);
        rows << dateTimeText(std::int64_t(run.timeBase) * 1000 + instant, run.startDate) + QLatin1Char(',') +
                    FormatSeconds(axisSecond) + cells;
        if (any)
            lastFilled = int(rows.size()) - 1;
    }
    if (lastFilled < 0) {
        out.problem = QString::fromLatin1(kNothingVisible);
        return out;
    }
    rows.erase(rows.begin() + lastFilled + 1, rows.end()); // and end at the last one

    QStringList heading{QStringLiteral("Date and time"), QStringLiteral("Run time")};
    for (const ExportChannel &ch : shown)
        heading << CsvTextField(ch.caption);
    QString text = heading.join(QLatin1Char(',')) + crlf;
    for (const QString &row : rows)
        text += row + crlf;
    out.rows = int(rows.size());
    out.csv = text.toUtf8();
    return out;
}

} // namespace runscope
