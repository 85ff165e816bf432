#include "findrunswindow.h"

#include "index/indexerror.h"
#include "index/runfilter.h"
#include "trendview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace runscope {

namespace {

// Pump A pressure of a run in a few strokes: first, lowest, mean, highest and last value
// in order across the cell, over the range of the run's own values.
class SparklineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(p, option, QModelIndex()); // the row's background and selection
        const QVariantList values = index.data(index::FoundRunsModel::SparklineRole).toList();
        if (values.size() < 5)
            return;
        double low = values[1].toDouble(), high = values[3].toDouble();
        if (std::isnan(low) || std::isnan(high))
            return;
        if (high <= low)
            high = low + 1;
        const QRectF r = QRectF(option.rect).adjusted(4, 3, -4, -3);
        QPolygonF line;
        for (qsizetype i = 0; i < values.size(); ++i) {
            const double v = values[i].toDouble();
            if (std::isnan(v))
                continue;
            line << QPointF(r.left() + r.width() * static_cast<double>(i) / static_cast<double>(values.size() - 1),
                            r.bottom() - (v - low) / (high - low) * r.height());
        }
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(
            QPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color() : QColor(0, 90, 200),
                 1.5));
        p->drawPolyline(line);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {90, 20}; }
};

} // namespace

FindRunsWindow::FindRunsWindow(index::DatabaseAddress database, std::function<void(const index::FoundRun &)> openRun,
                               QWidget *parent)
    : QWidget(parent, Qt::Window), m_database(std::move(database)), m_openRun(std::move(openRun))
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
    m_table->setSortingEnabled(true);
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
    for (int ch = 0; ch < 16; ++ch)
        m_channel->addItem(QStringLiteral("Channel %1").arg(ch), ch);
    m_statistic = new QComboBox(this);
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
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs, 1);
    layout->addWidget(m_status);

    connect(m_filter, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(findButton, &QPushButton::clicked, this, [this] { find(); });
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && m_openRun)
            m_openRun(m_model.run(i.row()));
    });
    connect(m_channel, &QComboBox::currentIndexChanged, this, [this] { updateTrend(); });
    connect(m_statistic, &QComboBox::currentIndexChanged, this, [this] { updateTrend(); });
    m_trend->clicked = [this](int row) {
        if (row >= 0 && row < m_model.rowCount() && m_openRun)
            m_openRun(m_model.run(row));
    };
}

void FindRunsWindow::find()
{
    try {
        const index::RunCondition condition = index::parseFilters(index::splitFilterText(m_filter->text()));
        index::IndexStore store(m_database);
        m_model.setRuns(store.find(condition));
        const int column = m_table->horizontalHeader()->sortIndicatorSection();
        m_model.sort(column, m_table->horizontalHeader()->sortIndicatorOrder());
        m_status->setText(QStringLiteral("%1 runs found").arg(m_model.rowCount()));
    } catch (const index::IndexError &e) {
        m_status->setText(e.message());
    }
    // Channel captions as the runs found name them.
    for (int ch = 0; ch < 16; ++ch)
        for (const index::FoundRun &r : m_model.runs())
            if (const auto s = index::channelStatistics(r, ch)) {
                m_channel->setItemText(ch, s->caption);
                break;
            }
    updateTrend();
}

void FindRunsWindow::updateTrend()
{
    const int slot = m_channel->currentData().toInt();
    const QString stat = m_statistic->currentText();
    std::vector<TrendSample> samples;
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const index::FoundRun &r = m_model.run(row);
        const std::optional<double> v = index::statistic(r, slot, stat);
        const QDateTime start = QDateTime::fromString(r.start, Qt::ISODate);
        if (v && start.isValid())
            samples.push_back({start, *v, r.run.isEmpty() ? r.source.section(QLatin1Char('/'), -1) : r.run, row});
    }
    m_trend->setSamples(std::move(samples), m_channel->currentText() + QLatin1Char(' ') + stat);
}

} // namespace runscope
