#include "findrunswindow.h"

#include "index/indexerror.h"
#include "index/runfilter.h"
#include "trendview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace runscope {

namespace {

// Pump A pressure over the run: the band between the lowest and highest value of each part
// of the run, over the range of the run's own values; broken where a part holds no value.
class SparklineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Each part of the run takes two entries in the list: its lowest value at 2*i and its highest
    // at 2*i+1, so the part count is half the list size.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Passing an empty index paints only the cell's background and selection, with no text.
        QStyledItemDelegate::paint(p, option, QModelIndex()); // the row's background and selection
        const QVariantList values = index.data(index::FoundRunsModel::SparklineRole).toList();
        const qsizetype parts = values.size() / 2;
        // With fewer than two parts, x() below would divide by zero, so nothing is drawn.
        if (parts < 2)
            return;
        // Low and high run over both entries of every part that is not NaN. If every entry is NaN,
        // low stays +infinity and high stays -infinity, so low > high and the cell stays blank.
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const QVariant &v : values) {
            if (!std::isnan(v.toDouble())) {
                low = std::min(low, v.toDouble());
                high = std::max(high, v.toDouble());
            }
        }
        if (low > high)
            return;
        // A run whose values are all equal would make y() divide by zero. Widening the range by 1
        // draws it as a flat band along the bottom.
        if (high <= low)
            high = low + 1;
        const QRectF r = QRectF(option.rect).adjusted(4, 3, -4, -3);
        const auto x = [&](qsizetype part) {
            // Part 0 sits at the left edge and part parts-1 at the right. For example, 5 parts in
            // an 80-wide rectangle fall at x offsets 0, 20, 40, 60 and 80.
            return r.left() + r.width() * static_cast<double>(part) / static_cast<double>(parts - 1);
        };
        const auto y = [&](double v) { return r.bottom() - (v - low) / (high - low) * r.height(); };
        const QColor colour =
            option.state & QStyle::State_Selected ? option.palette.highlightedText().color() : QColor(0, 90, 200);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QColor fill = colour;
        fill.setAlpha(90);
        // Each stretch of parts with values: the highs forward, the lows back.
        for (qsizetype from = 0; from < parts;) {
            // Only the low entry is tested for NaN: a part whose low is NaN breaks the band at
            // that point.
            if (std::isnan(values[2 * from].toDouble())) {
                ++from;
                continue;
            }
            qsizetype to = from;
            while (to + 1 < parts && !std::isnan(values[2 * (to + 1)].toDouble()))
                ++to;
            QPolygonF band;
            for (qsizetype i = from; i <= to; ++i)
                band << QPointF(x(i), y(values[2 * i + 1].toDouble()));
            for (qsizetype i = to; i >= from; --i)
                band << QPointF(x(i), y(values[2 * i].toDouble()));
            p->setPen(QPen(colour, 1));
            p->setBrush(fill);
            p->drawPolygon(band);
            from = to + 1;
        }
        p->restore();
    }
    // 90 by 20 is smaller than the 100-wide column set in the constructor, leaving room for the
    // 4-pixel margins.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {90, 20}; }
};

QString runName(const index::FoundRun &r)
{
    // A run with no folder inside its source is named by the source's last path segment. For
    // example, a source of "D:/runs/r17" gives "r17".
    return r.run.isEmpty() ? r.source.section(QLatin1Char('/'), -1) : r.run;
}

} // namespace

FindRunsWindow::FindRunsWindow(index::DatabaseAddress database, std::function<void(const index::FoundRun &)> openRun,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_database(std::move(database)), m_openRun(std::move(openRun)), m_queries(m_database)
{
    setWindowTitle(QStringLiteral("Find Runs"));
    setObjectName(QStringLiteral("FindRunsWindow"));
    resize(900, 560);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("FilterBar"));
    m_filter->setPlaceholderText(
        QStringLiteral("Filters, e.g. text~4711 start>=2024-03-01 \"Pump A pressure\".max>400"));
    m_filter->setClearButtonEnabled(true);
    auto *findButton = new QPushButton(QStringLiteral("&Find"), this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(m_filter, 1);
    bar->addWidget(findButton);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("FoundRuns"));
    m_table->setModel(&m_model);
    // (sorting a column asks the index again: see orderChanged below)
    m_table->setSortingEnabled(true);
    // orderChanged is only assigned further down, and m_searched is false until find, so this
    // first sort asks nothing of the index.
    m_table->sortByColumn(index::FoundRunsModel::Start, Qt::AscendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(22);
    m_table->setItemDelegateForColumn(index::FoundRunsModel::Pressure, new SparklineDelegate(m_table));
    m_table->horizontalHeader()->setSectionResizeMode(index::FoundRunsModel::Source, QHeaderView::Stretch);
    m_table->setColumnWidth(index::FoundRunsModel::Start, 140);
    m_table->setColumnWidth(index::FoundRunsModel::Run, 220);
    m_table->setColumnWidth(index::FoundRunsModel::Pressure, 100);

    m_channel = new QComboBox(this);
    // An item's index equals its channel number. showAnswer relies on this when it renames item
    // ch, and ask reads the number back from the item data.
    for (int ch = 0; ch < 16; ++ch)
        m_channel->addItem(QStringLiteral("Channel %1").arg(ch), ch);
    m_statistic = new QComboBox(this);
    // The chosen text goes unchanged to statisticColumn as the statistic's name.
    m_statistic->addItems({QStringLiteral("max"), QStringLiteral("mean"), QStringLiteral("min")});
    m_trend = new TrendView(this);
    m_trend->setObjectName(QStringLiteral("Trend"));
    auto *trendPage = new QWidget(this);
    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Channel:"), trendPage));
    choice->addWidget(m_channel);
    choice->addWidget(new QLabel(QStringLiteral("Statistic:"), trendPage));
    choice->addWidget(m_statistic);
    choice->addStretch(1);
    auto *trendLayout = new QVBoxLayout(trendPage);
    trendLayout->addLayout(choice);
    trendLayout->addWidget(m_trend, 1);

    auto *tabs = new QTabWidget(this);
    tabs->addTab(m_table, QStringLiteral("Runs"));
    tabs->addTab(trendPage, QStringLiteral("Trend"));

    m_status = new QLabel(this);
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0); // no end known: it just moves
    m_busy->setMaximumWidth(120);
    m_busy->setTextVisible(false);
    m_busy->hide();
    auto *statusLine = new QHBoxLayout;
    statusLine->addWidget(m_status, 1);
    statusLine->addWidget(m_busy);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs, 1);
    layout->addLayout(statusLine);

    connect(m_filter, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && m_openRun)
            m_openRun(m_model.run(i.row()));
    });
    // Changing either choice asks only for a new trend, through askTrend.
    connect(m_channel, &QComboBox::currentIndexChanged, this, [this] { askTrend(); });
    connect(m_statistic, &QComboBox::currentIndexChanged, this, [this] { askTrend(); });
    // Pages and final answers share one handler; the answer's own flags tell a first page, a later
    // page and the end apart.
    connect(&m_queries, &index::IndexQueries::paged, this,
            [this](const index::IndexAnswer &answer) { showAnswer(answer); });
    connect(&m_queries, &index::IndexQueries::answered, this,
            [this](const index::IndexAnswer &answer) { showAnswer(answer); });
    m_model.orderChanged = [this](const index::RunOrder &) {
        // The runs found again in the new order; the trend stays as it is (unless the request
        // this one replaces was still making it).
        if (m_searched)
            ask(true, m_trendAsked && m_queries.busy());
    };
    m_trend->clicked = [this](int row) {
        // The row is the sample's position in m_trendRuns, set by showTrend, so a click maps
        // straight back to its run.
        if (row >= 0 && static_cast<std::size_t>(row) < m_trendRuns.size() && m_openRun)
            m_openRun(m_trendRuns[static_cast<std::size_t>(row)]);
    };
}

void FindRunsWindow::find()
{
    try {
        m_condition = index::parseFilters(index::splitFilterText(m_filter->text()));
    } catch (const index::IndexError &e) {
        m_status->setText(e.message());
        return;
    }
    m_searched = true;
    // A search from the filter bar always asks for the runs and the trend together.
    ask(true);
}

void FindRunsWindow::askTrend()
{
    if (!m_searched)
        return;
    // A search under way keeps listing runs: the trend's request replaces it.
    ask(m_findAsked && m_queries.busy());
}

void FindRunsWindow::ask(bool find, bool trend)
{
    // The table's current order travels with every request, including trend-only ones. The trend
    // column starts empty.
    index::IndexRequest request{m_condition, find, m_model.order(), {}};
    try {
        // If statisticColumn throws, trendColumn stays empty and the request goes without a trend,
        // which also clears m_trendAsked.
        if (trend)
            request.trendColumn = index::statisticColumn(m_channel->currentData().toInt(), m_statistic->currentText());
    } catch (const index::IndexError &) {
        // (every slot of the choice is a channel and every statistic known)
    }
    // These two flags describe the request now under way. askTrend and orderChanged read them,
    // together with busy(), before replacing it.
    m_findAsked = find;
    m_trendAsked = !request.trendColumn.isEmpty();
    m_queries.ask(std::move(request));
    m_status->setText(QStringLiteral("Searching the run index..."));
    m_busy->show();
}

void FindRunsWindow::showAnswer(const index::IndexAnswer &answer)
{
    // An error hides the busy bar and leaves the table and trend as they last were.
    if (!answer.error.isEmpty()) {
        m_busy->hide();
        m_status->setText(answer.error);
        return;
    }
    // The first page of a listing replaces the table's runs; later pages append to it. An answer
    // that lists no runs leaves the table alone.
    if (answer.found && answer.firstPage) {
        m_model.setRuns(answer.runs);
        // Channel captions as the first runs found name them.
        std::array<bool, 16> named{};
        // Captions come from at most the first 200 runs. Each channel takes the first caption
        // found for it: the first element of the array stored under its number in the run's
        // channel object.
        const std::size_t look = std::min<std::size_t>(answer.runs.size(), 200);
        for (std::size_t i = 0; i < look; ++i) {
            const QJsonObject channels = QJsonDocument::fromJson(answer.runs[i].channels.toUtf8()).object();
            for (auto it = channels.begin(); it != channels.end(); ++it) {
                const int ch = it.key().toInt();
                if (ch >= 0 && ch < 16 && !named[static_cast<std::size_t>(ch)]) {
                    named[static_cast<std::size_t>(ch)] = true;
                    const QSignalBlocker quiet(m_channel); // a new caption is no new choice
                    m_channel->setItemText(ch, it.value().toArray().at(0).toString());
                }
            }
        }
    } else if (answer.found) {
        m_model.appendRuns(answer.runs);
    }
    if (!answer.done) {
        // While pages are still coming, the busy bar stays and the count shows the rows received
        // so far.
        m_status->setText(QStringLiteral("Searching the run index... %1 runs so far").arg(m_model.rowCount()));
        return;
    }
    m_busy->hide();
    m_status->setText(QStringLiteral("%1 runs found").arg(m_model.rowCount()));
    // The trend is redrawn only when this answer made one; otherwise the previous trend stays.
    if (answer.trended)
        showTrend(answer.trend);
}

void FindRunsWindow::showTrend(const std::vector<index::TrendPoint> &points)
{
    std::vector<TrendSample> samples;
    // The run list is rebuilt with the samples, so a sample's last field indexes this list.
    m_trendRuns.clear();
    for (const index::TrendPoint &p : points) {
        const QDateTime start = QDateTime::fromString(p.start, Qt::ISODate);
        // A point whose start is not an ISO date has no place on the time axis and is dropped, so
        // both the sample and its run are skipped.
        if (!start.isValid())
            continue;
        index::FoundRun run;
        run.source = p.source;
        run.run = p.run;
        run.start = p.start;
        samples.push_back({start, p.value, runName(run), static_cast<int>(m_trendRuns.size())});
        m_trendRuns.push_back(std::move(run));
    }
    // The trend's caption is the channel and statistic chosen when the answer arrives.
    m_trend->setSamples(std::move(samples), m_channel->currentText() + QLatin1Char(' ') + m_statistic->currentText());
}

} // namespace runscope
