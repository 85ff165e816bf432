// "Find Runs...": the found runs' model without widgets, and the real window over an
// SQLite index of the test fleet (the offscreen platform): the filter bar, the sortable
// table, the trend with its pointer and clicks, and opening a run.
#include "fleet.h"

#include "app/window/findrunswindow.h"
#include "app/window/trendview.h"
#include "index/indexer.h"
#include "index/indexstore.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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
    window.find();
    ASSERT_EQ(window.model().rowCount(), test::Fleet::kGoodRuns);
    EXPECT_EQ(window.status()->text(), QStringLiteral("4 runs found"));

    // The filter language of runscope-cli index find, and its errors shown as they are.
    window.filterBar()->setText(QStringLiteral("source~a1.zip run~RunB"));
    QTest::keyClick(window.filterBar(), Qt::Key_Return);
    ASSERT_EQ(window.model().rowCount(), 1);
    EXPECT_EQ(window.model().run(0).run, QStringLiteral("LogFiles/RunB"));
    window.filterBar()->setText(QStringLiteral("colour=red"));
    window.find();
    EXPECT_TRUE(window.status()->text().contains(QStringLiteral("colour"))) << window.status()->text().toStdString();

    window.filterBar()->clear();
    window.find();
    // Sorted by a header click: the longest run first after two clicks on "Duration".
    QTableView *table = window.table();
    table->sortByColumn(FoundRunsModel::Duration, Qt::DescendingOrder);
    for (int row = 1; row < window.model().rowCount(); ++row)
        EXPECT_GE(window.model().run(row - 1).seconds, window.model().run(row).seconds);
    // Every run of the fleet logged Pump A pressure: each row has its sparkline figures.
    for (int row = 0; row < window.model().rowCount(); ++row)
        EXPECT_EQ(window.model()
                      .data(window.model().index(row, FoundRunsModel::Pressure), FoundRunsModel::SparklineRole)
                      .toList()
                      .size(),
                  5);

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
    EXPECT_EQ(opened[1].run, window.model().run(sample.row).run);
    if (const QByteArray picture = qgetenv("RUNSCOPE_FINDRUNS_PICTURE"); !picture.isEmpty()) {
        QMouseEvent move(QEvent::MouseMove, point, trend->mapToGlobal(point), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(trend, &move);
        trend->grab().save(QString::fromLocal8Bit(picture));
    }
}

} // namespace
