#pragma once
// "Find Runs...": the run index searched from the window. A filter bar (the filter language
// of runscope-cli index find), a sortable table of the runs found with a Pump A pressure
// sparkline per row, and a trend of one channel statistic per run over time with the run
// under the pointer named. Double-clicking a row or clicking a trend point opens the run.
// The index is asked in the background: the window stays live while it searches, the table
// fills as pages of runs arrive, and a newer search replaces one under way. A column is
// sorted by asking the index again in its order.

#include "index/foundrunsmodel.h"
#include "index/indexqueries.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTableView;

namespace runscope {

class TrendView;

class FindRunsWindow : public QWidget {
public:
    // `openRun`: opens the run (its source as added and its folder inside it).
    FindRunsWindow(index::DatabaseAddress database, std::function<void(const index::FoundRun &)> openRun,
                   QWidget *parent = nullptr);

    // Searches the index with the filter bar's filters; the table and trend show the result
    // when it comes (a filter that does not parse is shown at once).
    void find();
    // True while the index is being searched.
    bool searching() const { return m_queries.busy(); }
    index::IndexQueries &queries() { return m_queries; }
    QLineEdit *filterBar() const { return m_filter; }
    const index::FoundRunsModel &model() const { return m_model; }
    QTableView *table() const { return m_table; }
    TrendView *trend() const { return m_trend; }
    QLabel *status() const { return m_status; }

private:
    void askTrend();
    void ask(bool find, bool trend = true);
    void showAnswer(const index::IndexAnswer &answer);
    void showTrend(const std::vector<index::TrendPoint> &points);

    index::DatabaseAddress m_database;
    std::function<void(const index::FoundRun &)> m_openRun;
    index::FoundRunsModel m_model;
    QLineEdit *m_filter = nullptr;
    QLabel *m_status = nullptr;
    QTableView *m_table = nullptr;
    QComboBox *m_channel = nullptr;
    QComboBox *m_statistic = nullptr;
    TrendView *m_trend = nullptr;
    QProgressBar *m_busy = nullptr;
    index::RunCondition m_condition;
    bool m_searched = false;                  // a search was made: the trend follows its filters
    bool m_findAsked = false;                 // the request under way lists runs
    bool m_trendAsked = false;                // ... and makes a trend
    std::vector<index::FoundRun> m_trendRuns; // the trend's runs, as its samples name them
    index::IndexQueries m_queries;            // last: its thread stops before the rest goes
};

} // namespace runscope
