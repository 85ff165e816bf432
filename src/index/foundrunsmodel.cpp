/*
 * Presents found runs as a Qt table: it formats start times and durations, reads each run's
 * per-channel figures from their stored JSON text, decodes the stored sparkline into low/high
 * pairs for the pressure column, and splits filter bar text into filters. Rows arrive through
 * setRuns for a new result and appendRuns for each later page. sort never reorders rows itself: it
 * records the RunOrder that orderOf derives from the column and hands it to orderChanged, so the
 * caller must query again and call setRuns with runs already in that order.
 */
#include "foundrunsmodel.h"

#include "sparkline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace runscope::index {

namespace {

// A stored figure that is not a number, such as the JSON null written for a missing value, becomes
// NaN so callers can test it with isnan.
double numberOf(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : std::nan("");
}

// Hours do not wrap at 24, and minutes and seconds are padded to two digits: 90061 seconds gives
// 25 hours, 1 minute and 1 second, shown as "25:01:01".
QString durationText(int seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<ChannelStatistics> channelStatistics(const FoundRun &run, int slot)
{
    // Stored as slot -> [caption, samples, min, max, mean, first, last].
    const QJsonArray c = QJsonDocument::fromJson(run.channels.toUtf8()).object().value(QString::number(slot)).toArray();
    // Unparseable JSON, a missing slot or a short array all end here as an array with fewer than
    // seven entries. Entry 1, the sample count, is not read.
    if (c.size() < 7)
        return std::nullopt;
    return ChannelStatistics{c.at(0).toString(), numberOf(c.at(2)), numberOf(c.at(3)),
                             numberOf(c.at(4)),  numberOf(c.at(5)), numberOf(c.at(6))};
}

std::optional<double> statistic(const FoundRun &run, int slot, const QString &name)
{
    const std::optional<ChannelStatistics> s = channelStatistics(run, slot);
    if (!s)
        return std::nullopt;
    // Any name other than "min" or "max" selects the mean.
    const double v = name == QLatin1String("min") ? s->min : name == QLatin1String("max") ? s->max : s->mean;
    // A figure stored as null reads back as NaN and is reported as absent rather than as a number.
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

QStringList splitFilterText(const QString &text)
{
    QStringList filters;
    QString current;
    bool quoted = false;
    // A quote flips the quoted state and is kept in the filter, so the quotes reach the filter
    // parser. An unclosed quote keeps the rest of the text in one filter. For example, the text a
    // "c d" gives two filters: a and "c d".
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        // Several blanks in a row add no empty filters, because current is only pushed when it
        // holds something.
        if (c.isSpace() && !quoted) {
            if (!current.isEmpty())
                filters << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        filters << current;
    return filters;
}

void FoundRunsModel::setRuns(std::vector<FoundRun> runs)
{
    // A reset rather than row signals, because the whole row set is replaced, for example when the
    // runs come back in a new order.
    beginResetModel();
    m_runs = std::move(runs);
    endResetModel();
}

void FoundRunsModel::appendRuns(std::vector<FoundRun> runs)
{
    // An empty page returns before signalling, since beginInsertRows needs last >= first.
    if (runs.empty())
        return;
    const int first = static_cast<int>(m_runs.size());
    // New rows follow the existing ones: with 200 rows shown and a page of 4000, they are rows 200
    // to 4199.
    beginInsertRows({}, first, first + static_cast<int>(runs.size()) - 1);
    m_runs.insert(m_runs.end(), std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));
    endInsertRows();
}

int FoundRunsModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the invisible root has rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int FoundRunsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundRunsModel::data(const QModelIndex &index, int role) const
{
    // A row past the end yields an empty value instead of reaching run(), whose at() would throw.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoundRun &r = run(index.row());
    if (role == SparklineRole && index.column() == Pressure) {
        const Sparkline line = decodeSparkline(r.sparkline);
        QVariantList values;
        // Two entries per part, low then high, indexed in step, giving the flat list that
        // SparklineRole describes.
        values.reserve(static_cast<qsizetype>(line.low.size() * 2));
        for (std::size_t i = 0; i < line.low.size(); ++i)
            values << line.low[i] << line.high[i];
        return values;
    }
    if (role == Qt::ToolTipRole && index.column() == Pressure) {
        // The pressure column's tooltip uses the figures of channel slot 0.
        const std::optional<ChannelStatistics> s = channelStatistics(r, 0);
        return s ? QStringLiteral("%1: first %2, min %3, mean %4, max %5, last %6")
                       .arg(s->caption)
                       .arg(s->first)
                       .arg(s->min)
                       .arg(s->mean)
                       .arg(s->max)
                       .arg(s->last)
                 : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Start:
        // The start text is copied because replace changes it in place. The ISO date-time
        // separator T becomes a blank.
        return QString(r.start).replace(QLatin1Char('T'), QLatin1Char(' '));
    case Duration:
        return durationText(r.seconds);
    case Run:
        // A run with no member name shows the last path component of its source instead.
        return r.run.isEmpty() ? r.source.section(QLatin1Char('/'), -1) : r.run;
    case Source:
        return r.source;
    case Errors:
        return r.errors;
    case Jobs:
        return r.jobs;
    default:
        return {};
    }
}

QVariant FoundRunsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // The captions follow the Column enum's order. A section outside 0 to ColumnCount-1 gets no
    // caption.
    static const char *const kCaptions[] = {"Start", "Duration", "Run", "Source", "Errors", "Jobs", "Pressure"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kCaptions[section]) : QVariant();
}

RunOrder FoundRunsModel::orderOf(int column, Qt::SortOrder order)
{
    RunOrder o;
    o.descending = order == Qt::DescendingOrder;
    switch (column) {
    case Duration:
        o.key = RunOrderKey::Duration;
        break;
    case Run:
        o.key = RunOrderKey::Run;
        break;
    case Source:
        o.key = RunOrderKey::Source;
        break;
    case Errors:
        o.key = RunOrderKey::Errors;
        break;
    case Jobs:
        o.key = RunOrderKey::Jobs;
        break;
    case Pressure:
        o.key = RunOrderKey::PressureMax;
        break;
    // Start, and any column not listed, sorts by start time.
    default:
        o.key = RunOrderKey::Start;
        break;
    }
    return o;
}

void FoundRunsModel::sort(int column, Qt::SortOrder order)
{
    const RunOrder wanted = orderOf(column, order);
    // Asking again for the same column and direction changes nothing, so no new query is asked
    // for.
    if (wanted == m_order)
        return;
    m_order = wanted;
    // When orderChanged is unset, the order is only recorded.
    if (orderChanged)
        orderChanged(m_order);
}

} // namespace runscope::index
