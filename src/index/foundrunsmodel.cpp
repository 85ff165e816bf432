#include "foundrunsmodel.h"

#include "sparkline.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace runscope::index {

namespace {

double numberOf(const QJsonValue &v)
{
    return v.isDouble() ? v.toDouble() : std::nan("");
}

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
    const double v = name == QLatin1String("min") ? s->min : name == QLatin1String("max") ? s->max : s->mean;
    if (std::isnan(v))
        return std::nullopt;
    return v;
}

QStringList splitFilterText(const QString &text)
{
    QStringList filters;
    QString current;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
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
    beginResetModel();
    m_runs = std::move(runs);
    endResetModel();
}

int FoundRunsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_runs.size());
}

int FoundRunsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FoundRunsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoundRun &r = run(index.row());
    if (role == SparklineRole && index.column() == Pressure) {
        const Sparkline line = decodeSparkline(r.sparkline);
        QVariantList values;
        values.reserve(static_cast<qsizetype>(line.low.size() * 2));
        for (std::size_t i = 0; i < line.low.size(); ++i)
            values << line.low[i] << line.high[i];
        return values;
    }
    if (role == Qt::ToolTipRole && index.column() == Pressure) {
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
        return QString(r.start).replace(QLatin1Char('T'), QLatin1Char(' '));
    case Duration:
        return durationText(r.seconds);
    case Run:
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
    static const char *const kCaptions[] = {"Start", "Duration", "Run", "Source", "Errors", "Jobs", "Pressure"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kCaptions[section]) : QVariant();
}

void FoundRunsModel::sort(int column, Qt::SortOrder order)
{
    const auto key = [column](const FoundRun &r) -> std::pair<double, QString> {
        switch (column) {
        case Duration:
            return {static_cast<double>(r.seconds), {}};
        case Errors:
            return {static_cast<double>(r.errors), {}};
        case Jobs:
            return {static_cast<double>(r.jobs), {}};
        case Pressure: {
            const std::optional<double> max = statistic(r, 0, QStringLiteral("max"));
            return {max.value_or(-1e300), {}};
        }
        case Run:
            return {0, r.run};
        case Source:
            return {0, r.source + QLatin1Char('/') + r.run};
        default:
            return {0, r.start};
        }
    };
    beginResetModel();
    std::stable_sort(m_runs.begin(), m_runs.end(), [&](const FoundRun &a, const FoundRun &b) {
        return order == Qt::AscendingOrder ? key(a) < key(b) : key(b) < key(a);
    });
    endResetModel();
}

} // namespace runscope::index
