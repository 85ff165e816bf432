// runscope-bench-index DB QUERY...: the run index's find and trend inside one process, as
// the "Find Runs..." window asks them (start-up and opening left out). A QUERY is
// "find [FILTER...]" or "trend CHANNEL STAT [FILTER...]"; each runs once to warm the
// caches, then five times: the median wall time and the rows it gave are printed. A find is
// also asked as the window asks it, in pages: the median time until its first page arrives
// in start order and sorted by Pump A pressure's maximum, highest first (the rest given up).
#include "index/foundrunsmodel.h"
#include "index/indexerror.h"
#include "index/indexqueries.h"
#include "index/indexstore.h"
#include "index/runfilter.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace runscope::index;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: runscope-bench-index DB QUERY...\n");
        return 2;
    }
    try {
        IndexStore store(parseDatabaseAddress(args[1]));
        for (const QString &query : args.mid(2)) {
            QStringList words = splitFilterText(query);
            const bool trend = words.value(0) == QLatin1String("trend");
            if (words.isEmpty() || (!trend && words[0] != QLatin1String("find")) || (trend && words.size() < 3))
                throw IndexError(QStringLiteral("Not a query: ") + query);
            QString column;
            if (trend)
                column = statisticColumn(channelSlot(words[1]), words[2]);
            const RunCondition condition = parseFilters(words.mid(trend ? 3 : 1));
            std::size_t rows = 0;
            std::vector<double> ms;
            for (int i = 0; i < 6; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                rows = trend ? store.trend(column, condition).size() : store.find(condition).size();
                const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
                if (i > 0)
                    ms.push_back(took.count());
            }
            std::sort(ms.begin(), ms.end());
            std::printf("  %-58s %8.1f ms, %zu rows", query.toUtf8().constData(), ms[ms.size() / 2], rows);
            if (!trend) {
                // The first page only, as the window shows it; median of 5 after one warm-up.
                const auto firstPage = [&](const RunOrder &order) {
                    std::vector<double> times;
                    for (int i = 0; i < 6; ++i) {
                        const auto t0 = std::chrono::steady_clock::now();
                        bool arrived = false;
                        store.findPages(
                            condition, order, IndexQueries::kFirstPage, IndexQueries::kPageSize,
                            [&](std::vector<FoundRun> &&) { arrived = true; }, [&] { return arrived; });
                        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - t0;
                        if (i > 0)
                            times.push_back(took.count());
                    }
                    std::sort(times.begin(), times.end());
                    return times[times.size() / 2];
                };
                std::printf("; first page %.1f ms, sorted by pressure %.1f ms", firstPage({}),
                            firstPage({RunOrderKey::PressureMax, true}));
            }
            std::printf("\n");
        }
    } catch (const IndexError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
