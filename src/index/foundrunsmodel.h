#pragma once
// The runs a filter found, as the "Find Runs..." window's table shows them: sortable
// columns, each run's Pump A pressure series for its sparkline, and its stored channel
// figures. The database sorts (a large result sorted here would stall the window): sorting
// a column records the order and asks for the runs again in it. Widget-free (Qt Core's
// item model).

#include "indexstore.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <vector>

namespace runscope::index {

// One channel's stored figures of a found run.
struct ChannelStatistics {
    QString caption;
    double min = 0, max = 0, mean = 0, first = 0, last = 0;
};
std::optional<ChannelStatistics> channelStatistics(const FoundRun &run, int slot);

// A statistic ("min", "max" or "mean") of a channel; nothing when the run has none.
std::optional<double> statistic(const FoundRun &run, int slot, const QString &name);

// Splits a filter bar's text into filters: blanks separate, double quotes keep a caption
// with blanks together ("Pump A pressure".max>400).
QStringList splitFilterText(const QString &text);

class FoundRunsModel : public QAbstractTableModel {
public:
    enum Column { Start, Duration, Run, Source, Errors, Jobs, Pressure, ColumnCount };
    // The pressure column's value for the sparkline: Pump A pressure's lowest and highest
    // value per part of the run, [low, high, low, high, ...] as a QVariantList (NaN for a
    // part without values; empty when the run has none stored).
    static constexpr int SparklineRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The runs in the order asked for; more of them, arriving in pages, after them.
    void setRuns(std::vector<FoundRun> runs);
    void appendRuns(std::vector<FoundRun> runs);
    const FoundRun &run(int row) const { return m_runs.at(static_cast<std::size_t>(row)); }
    const std::vector<FoundRun> &runs() const { return m_runs; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Records the order of a column; a new one is handed to `orderChanged`.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    const RunOrder &order() const { return m_order; }
    std::function<void(const RunOrder &)> orderChanged;
    // The order that sorting a column asks for.
    static RunOrder orderOf(int column, Qt::SortOrder order);

private:
    std::vector<FoundRun> m_runs;
    RunOrder m_order;
};

} // namespace runscope::index
