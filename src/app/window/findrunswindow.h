#pragma once
// "Find Runs...": the run index searched from the window. A filter bar (the filter language
// of runscope-cli index find), a sortable table of the runs found with a Pump A pressure
// sparkline per row, and a trend of one channel statistic per run over time with the run
// under the pointer named. Double-clicking a row or clicking a trend point opens the run.

#include "index/foundrunsmodel.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace runscope {

class TrendView;

class FindRunsWindow : public QWidget {
public:
    // `openRun`: opens the run (its source as added and its folder inside it).
    FindRunsWindow(index::DatabaseAddress database, std::function<void(const index::FoundRun &)> openRun,
                   QWidget *parent = nullptr);

    // Runs the filter bar's filters against the index; the table and trend show the result.
    void find();
    QLineEdit *filterBar() const { return m_filter; }
    const index::FoundRunsModel &model() const { return m_model; }
    QTableView *table() const { return m_table; }
    TrendView *trend() const { return m_trend; }
    QLabel *status() const { return m_status; }

private:
    void updateTrend();

    index::DatabaseAddress m_database;
    std::function<void(const index::FoundRun &)> m_openRun;
    index::FoundRunsModel m_model;
    QLineEdit *m_filter = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_table = nullptr;
    QComboBox *m_channel = nullptr;
    QComboBox *m_statistic = nullptr;
    TrendView *m_trend = nullptr;
};

} // namespace runscope
