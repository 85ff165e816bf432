// "Find Runs...": the found runs' model without widgets, and the real window over an
// SQLite index of the test fleet (the offscreen platform): the filter bar, the sortable
// table, the trend with its pointer and clicks, and opening a run.
#include "fleet.h"

#include "app/window/findrunswindow.h"
#include "app/window/trendview.h"
#include "index/indexer.h"
#include "index/indexqueries.h"
#include "index/indexstore.h"
#include "index/sparkline.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace runscope;
using namespace runscope::index;

namespace {

struct SplitCase {
    const char *text;
    QStringList filters;
};

TEST(FoundRuns, FilterBarTextSplitsAtBlanksOutsideQuotes)
{
    const SplitCase cases[] = {
        {"", {}},
        {"  errors>2   jobs<3 ", {"errors>2", "jobs<3"}},
        {"\"Pump A pressure\".max>400 text~4711", {"\"Pump A pressure\".max>400", "text~4711"}},
    };
    for (const SplitCase &c : cases)
        EXPECT_EQ(splitFilterText(QString::fromUtf8(c.text)), c.filters) << c.text;
}

// Searches with the filter bar's text and waits for the answer.
void findAndWait(FindRunsWindow &window)
{
    QSignalSpy answered(&window.queries(), &IndexQueries::answered);
    window.find();
    ASSERT_TRUE(window.searching());
    EXPECT_EQ(window.status()->text(), QStringLiteral("Searching the run index..."));
    ASSERT_TRUE(answered.wait(60000)) << "no answer from the run index";
    EXPECT_FALSE(window.searching());
}

// Tickets seen by the query thread, waited for without spinning the event loop (so no
// answer is delivered meanwhile).
class TicketLog {
public:
    void add(std::uint64_t ticket)
    {
        const std::lock_guard lock(m_mutex);
        m_tickets.push_back(ticket);
        m_changed.notify_all();
    }
    bool waitFor(std::uint64_t ticket)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
            return std::find(m_tickets.begin(), m_tickets.end(), ticket) != m_tickets.end();
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint64_t> m_tickets;
};

class FindRunsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fleet = test::makeFleet(dir.path());
        address = parseDatabaseAddress(dir.path() + QStringLiteral("/index.sqlite"));
        ASSERT_EQ(addToIndex(address, {fleet.a1, fleet.a2, fleet.runFolder}, 1).added, test::Fleet::kGoodRuns);
    }
    QTemporaryDir dir;
    test::Fleet fleet;
    DatabaseAddress address;
};

TEST_F(FindRunsWindowTest, FindsSortsTrendsAndOpensRuns)
{
    std::vector<FoundRun> opened;
    FindRunsWindow window(address, [&](const FoundRun &r) { opened.push_back(r); });
    window.show();
    findAndWait(window);
    ASSERT_EQ(window.model().rowCount(), test::Fleet::kGoodRuns);
    EXPECT_EQ(window.status()->text(), QStringLiteral("4 runs found"));

    // The filter language of runscope-cli index find, and its errors shown as they are.
    window.filterBar()->setText(QStringLiteral("source~a1.zip run~RunB"));
    {
        QSignalSpy answered(&window.queries(), &IndexQueries::answered);
        QTest::keyClick(window.filterBar(), Qt::Key_Return);
        ASSERT_TRUE(answered.wait(60000));
    }
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().run(0).run, QStringLiteral("LogFiles/RunB"));
    window.filterBar()->setText(QStringLiteral("colour=red"));
    window.find();
    EXPECT_TRUE(window.status()->text().contains(QStringLiteral("colour"))) << window.status()->text().toStdString();

    window.filterBar()->clear();
    findAndWait(window);
    // Sorted by the index in a column's order: the longest run first.
    QTableView *table = window.table();
    {
        QSignalSpy answered(&window.queries(), &IndexQueries::answered);
        table->sortByColumn(FoundRunsModel::Duration, Qt::DescendingOrder);
        ASSERT_TRUE(window.searching());
        ASSERT_TRUE(answered.wait(60000));
    }
    ASSERT_EQ(window.model().rowCount(), test::Fleet::kGoodRuns);
    for (int row = 1; row < window.model().rowCount(); ++row)
        EXPECT_GE(window.model().run(row - 1).seconds, window.model().run(row).seconds);
    // Every run of the fleet logged Pump A pressure: each row has its series, low and high per part.
    for (int row = 0; row < window.model().rowCount(); ++row)
        EXPECT_EQ(window.model()
                      .data(window.model().index(row, FoundRunsModel::Pressure), FoundRunsModel::SparklineRole)
                      .toList()
                      .size(),
                  2 * kSparklineParts);

    // A double-click opens the run of its row.
    const QModelIndex second = window.model().index(1, FoundRunsModel::Run);
    const QPoint at = table->visualRect(second).center();
    // (a double-click is a press, a release and a second press, as the platform sends it)
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].source + opened[0].run, window.model().run(1).source + window.model().run(1).run);

    // The trend: one point per dated run; the point under the pointer is named, a click opens it.
    TrendView *trend = window.trend();
    trend->resize(600, 300);
    ASSERT_FALSE(trend->samples().empty());
    const TrendSample &sample = trend->samples().front();
    const QPointF point = trend->place(sample);
    EXPECT_EQ(trend->sampleAt(point), 0);
    EXPECT_EQ(trend->sampleAt(point + QPointF(40, 40)), -1);
    QTest::mouseClick(trend, Qt::LeftButton, {}, point.toPoint());
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(QDateTime::fromString(opened[1].start, Qt::ISODate), sample.start);
    EXPECT_EQ(opened[1].run.isEmpty() ? QFileInfo(opened[1].source).fileName() : opened[1].run, sample.name);
    if (const QByteArray picture = qgetenv("RUNSCOPE_FINDRUNS_PICTURE"); !picture.isEmpty()) {
        QMouseEvent move(QEvent::MouseMove, point, trend->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(trend, &move);
        trend->grab().save(QString::fromLocal8Bit(picture));
        window.grab().save(
            QString::fromLocal8Bit(picture).replace(QStringLiteral(".png"), QStringLiteral("-runs.png")));
    }
}

TEST_F(FindRunsWindowTest, ALargeFindFillsTheTableInPagesAndAHeaderClickSortsInTheIndex)
{
    // 600 more runs, written straight into the index: more than the first page holds.
    {
        IndexStore store(address);
        std::vector<RunRecord> records(600);
        for (int i = 0; i < 600; ++i) {
            RunRecord &r = records[static_cast<std::size_t>(i)];
            r.run = QStringLiteral("LogFiles/Run%1").arg(i, 3, 10, QLatin1Char('0'));
            r.fileSet = QStringLiteral("legacy");
            r.start = QStringLiteral("2025-01-%1T06:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
            r.seconds = 60 * (i % 17);
            r.errors = i % 5;
        }
        store.addSource(QStringLiteral("/fleet/large.zip"), IndexStore::Place::Archive, QStringLiteral("large"), 1,
                        records);
    }
    const int total = 600 + test::Fleet::kGoodRuns;
    FindRunsWindow window(address, {});
    window.show();
    QSignalSpy paged(&window.queries(), &IndexQueries::paged);
    findAndWait(window);
    ASSERT_GE(paged.size(), 1);
    const IndexAnswer first = paged[0][0].value<IndexAnswer>();
    EXPECT_TRUE(first.firstPage);
    EXPECT_EQ(first.runs.size(), static_cast<std::size_t>(IndexQueries::kFirstPage));
    ASSERT_EQ(window.model().rowCount(), total);
    EXPECT_EQ(window.status()->text(), QStringLiteral("%1 runs found").arg(total));
    const auto places = [](const std::vector<FoundRun> &runs) {
        QStringList list;
        for (const FoundRun &r : runs)
            list.append(r.source + QLatin1Char('|') + r.run);
        return list;
    };
    const auto inOrder = [&](const RunOrder &order) {
        std::vector<FoundRun> all;
        IndexStore(address).findPages({}, order, 1000, 1000, [&](std::vector<FoundRun> &&page) {
            all.insert(all.end(), page.begin(), page.end());
        });
        return places(all);
    };
    EXPECT_EQ(places(window.model().runs()), inOrder({}));

    // A click on the "Errors" header: the index sorts, the table shows its order.
    QHeaderView *header = window.table()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(FoundRunsModel::Errors) +
                        header->sectionSize(FoundRunsModel::Errors) / 2,
                    header->height() / 2);
    QSignalSpy answered(&window.queries(), &IndexQueries::answered);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(header->sortIndicatorSection(), FoundRunsModel::Errors);
    ASSERT_TRUE(window.searching());
    ASSERT_TRUE(answered.wait(60000));
    const RunOrder order = FoundRunsModel::orderOf(FoundRunsModel::Errors, header->sortIndicatorOrder());
    EXPECT_EQ(window.model().order(), order);
    EXPECT_EQ(places(window.model().runs()), inOrder(order));
    EXPECT_EQ(window.model().rowCount(), total);
}

TEST_F(FindRunsWindowTest, ASearchMadeMeanwhileReplacesTheOneUnderWay)
{
    TicketLog computed; // before the window: its query thread may still report while the window goes
    FindRunsWindow window(address, {});
    // Directly on the query thread: the first answer is certainly made and queued before
    // the second search is asked.
    QObject::connect(
        &window.queries(), &IndexQueries::computed, &window.queries(),
        [&](const IndexAnswer &a) { computed.add(a.ticket); }, Qt::DirectConnection);
    QSignalSpy answered(&window.queries(), &IndexQueries::answered);
    window.filterBar()->setText(QStringLiteral("run~RunA"));
    window.find();
    ASSERT_TRUE(computed.waitFor(1));
    window.filterBar()->setText(QStringLiteral("run~RunB"));
    window.find();
    ASSERT_TRUE(answered.wait(60000));
    QCoreApplication::processEvents(); // anything still queued
    ASSERT_EQ(answered.size(), 1);
    EXPECT_EQ(answered[0][0].value<IndexAnswer>().ticket, 2u);
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().run(0).run, QStringLiteral("LogFiles/RunB"));
    EXPECT_EQ(window.status()->text(), QStringLiteral("1 runs found"));

    // Another statistic while a search is under way: the runs are still listed with its trend.
    window.filterBar()->setText(QStringLiteral("run~RunA"));
    window.find();
    window.findChildren<QComboBox *>().at(1)->setCurrentText(QStringLiteral("min"));
    ASSERT_TRUE(answered.wait(60000));
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().run(0).run, QStringLiteral("LogFiles/RunA"));
    ASSERT_EQ(window.trend()->samples().size(), 1u);
    EXPECT_DOUBLE_EQ(window.trend()->samples()[0].value, *statistic(window.model().run(0), 0, QStringLiteral("min")));
}

TEST_F(FindRunsWindowTest, ClosingTheWindowDuringASearchNeitherWaitsNorFails)
{
    QGuiApplication::setQuitOnLastWindowClosed(false); // the frame keeps the program open
    TicketLog started;
    auto window = std::make_unique<FindRunsWindow>(address, nullptr);
    window->queries().setStartedHook([&](std::uint64_t ticket) { started.add(ticket); });
    window->show();
    // Closed (hidden, as the frame keeps it) while searching: the answer still lands.
    QSignalSpy answered(&window->queries(), &IndexQueries::answered);
    window->find();
    ASSERT_TRUE(started.waitFor(1));
    window->close();
    ASSERT_TRUE(answered.wait(60000));
    EXPECT_EQ(window->model().rowCount(), test::Fleet::kGoodRuns);
    // Destroyed while its query runs: the query thread stops at its next row.
    window->show();
    window->find();
    ASSERT_TRUE(started.waitFor(2));
    window.reset();
    QCoreApplication::processEvents(); // the abandoned answer, if one was queued, goes nowhere
}

} // namespace
