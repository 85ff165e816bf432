// Error-log entries on the time axis: stamps read onto the run's axis (dated and undated,
// across midnight), the markers drawn at their columns in the lane under the job band,
// nothing for entries outside the run, and the job and entry the value tracker names.
#include "graph/canvas/runevents.h"
#include "graph/render/eventmarkerpass.h"
#include "views/errorentries.h"

#include <gtest/gtest.h>

using namespace runscope;

namespace {

constexpr int kW = 720, kH = 500;

// The columns of the marker lane that hold any painted pixel.
std::vector<int> paintedColumns(const QImage &image)
{
    std::vector<int> columns;
    const int top = EventMarkerLaneTop(image.height());
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < top + kMarkerLaneHeight; ++y)
            if (qAlpha(image.pixel(x, y)) != 0) {
                columns.push_back(x);
                break;
            }
    return columns;
}

QImage drawn(const std::vector<ErrorEntry> &entries, std::int64_t lastSecond)
{
    std::vector<TimeMarker> markers;
    for (const ErrorEntry &e : entries)
        markers.push_back({e.seconds, SeverityColor(e.severity)});
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    DrawingParameters params;
    params.width = kW;
    params.height = kH;
    params.view = ViewParams{0, 0, 10, 1}; // 10 s a column
    DrawEventMarkers(image, markers, params, lastSecond);
    return image;
}

} // namespace

// A run from 23:00:00 on 2026-12-13 to 01:00:00 the next day (7200 s).
TEST(EventMarkers, DrawnAtTheirTimesInsideTheRunOnly)
{
    const RunClockBase clock{23 * 3600, QDate(2026, 12, 13)};
    struct Case {
        const char *line;
        std::int64_t seconds; // on the run's axis
        int column;           // -1: not drawn
    };
    const Case cases[] = {
        {"2026-12-13 23:00:00.000\tERROR\tat the start", 0, 0},
        {"2026-12-14 00:30:00.200\tWARN\tpast midnight", 5400, 540},
        {"2026-12-14 01:00:00.000\tFATAL\tat the end", 7200, 720}, // the right edge: one column shows
        {"2026-12-13 22:59:00.000\tERROR\tbefore the run", -60, -1},
        {"2026-12-14 01:30:00.000\tERROR\tafter the run", 9000, -1},
    };
    for (const Case &c : cases) {
        const std::vector<ErrorEntry> entries = errorEntriesOfLines("/r/error.log", {c.line}, clock);
        ASSERT_EQ(entries.size(), 1u) << c.line;
        EXPECT_EQ(entries[0].seconds, c.seconds) << c.line;
        const std::vector<int> columns = paintedColumns(drawn(entries, 7200));
        if (c.column < 0) {
            EXPECT_TRUE(columns.empty()) << c.line;
        } else {
            ASSERT_FALSE(columns.empty()) << c.line;
            // A bar three columns wide about the time's column, cut at the image's edges.
            EXPECT_EQ(columns.front(), std::max(0, c.column - 1)) << c.line;
            EXPECT_EQ(columns.back(), std::min(kW - 1, c.column + 1)) << c.line;
        }
    }
    // The colour says the severity: the fatal entry at the end is dark red.
    const std::vector<ErrorEntry> fatal = errorEntriesOfLines("/r/e.log", {cases[2].line}, clock);
    EXPECT_EQ(drawn(fatal, 7200).pixel(719, EventMarkerLaneTop(kH) + 1), qRgb(0x80, 0, 0));
}

TEST(EventMarkers, UndatedStampsFollowTheFilesClockPastMidnight)
{
    const RunClockBase clock{23 * 3600, std::nullopt};
    const std::vector<ErrorEntry> entries =
        errorEntriesOfLines("/r/error.log",
                            {"23:10:00.000 Error: pump A", "23:59:59 booting", "00:30:00.000 Exception in pump B",
                             "no stamp: Error", "01:00:00.000 plain"},
                            clock);
    ASSERT_EQ(entries.size(), 2u); // problem lines with a stamp only
    EXPECT_EQ(entries[0].seconds, 600);
    EXPECT_EQ(entries[0].lineNumber, 1);
    EXPECT_EQ(entries[1].seconds, 5400);
    EXPECT_EQ(entries[1].lineNumber, 3);
    EXPECT_EQ(entries[1].severity, ErrorSeverity::Unknown);
}

TEST(EventMarkers, ToolTipNamesTheJobAndTheNearestEntry)
{
    RunData run;
    run.totalSeconds = 7200;
    run.newActivityList() = {TaskData{"Equilibrate", 0, 600, 0, 0, {}}, TaskData{"Gradient", 600, 3000, 0, 0, {}},
                             TaskData{"Wash", 2900, -1, 0, 1, {}}};
    RunEvents events;
    events.entries = errorEntriesOfLines("/r/error.log",
                                         {"2026-12-13 23:00:00.000\tERROR\toutside", // -3600
                                          "2026-12-14 00:10:00.000\tERROR\tPump B: pressure sensor timeout"},
                                         RunClockBase{24 * 3600, QDate(2026, 12, 13)});
    ASSERT_EQ(events.entries.size(), 2u);
    EXPECT_EQ(EventLinesAt(run, events, 100),
              (QStringList{"Job: Equilibrate", "Nearest error: 10:00 error.log:2 Pump B: pressure sensor timeout"}));
    EXPECT_EQ(EventLinesAt(run, events, 2950).first(), "Job: Wash"); // the later of two running
    EXPECT_EQ(JobAt(run.activities(), 700), 1);
    EXPECT_EQ(JobAt(RunData().activities(), 700), -1);
}

// "Open Command Log Here" and "Open Error Log Here": the job under the time and the entry
// nearest to it, at the run's edges and between jobs.
TEST(EventMarkers, HereTargetsAreTheJobUnderTheTimeAndTheNearestEntry)
{
    RunData run;
    run.totalSeconds = 7200;
    run.newActivityList() = {TaskData{"Equilibrate", 60, 600, 0, 0, {}}, TaskData{"Gradient", 900, 3000, 0, 0, {}},
                             TaskData{"Wash", 2900, -1, 0, 1, {}}};
    RunEvents events;
    events.entries = errorEntriesOfLines("/r/error.log",
                                         {"2026-12-13 08:05:00.000\tWARN\tearly",      // 300
                                          "2026-12-13 09:00:00.000\tERROR\tmiddle",    // 3600
                                          "2026-12-13 10:30:00.000\tFATAL\tpast end"}, // 9000
                                         RunClockBase{8 * 3600, QDate(2026, 12, 13)});
    ASSERT_EQ(events.entries.size(), 3u);
    struct Case {
        std::int64_t seconds;
        int job;
        qsizetype line; // of the nearest entry
    } cases[] = {
        {0, -1, 1},   // before the first job
        {60, 0, 1},   // the first job's first second
        {700, 0, 1},  // between jobs: the last one started
        {2950, 2, 2}, // two running: the later start
        {1900, 1, 1}, // nearer to 300 than to 3600
        {2000, 1, 2}, // nearer to 3600
        {7200, 2, 3}, // the run's last second: the entry after the run is nearer
    };
    for (const Case &c : cases) {
        const PageTargets t = PageTargetsAt(run, events, c.seconds);
        EXPECT_EQ(t.job, c.job) << c.seconds;
        ASSERT_NE(t.entry, nullptr) << c.seconds;
        EXPECT_EQ(t.entry->lineNumber, c.line) << c.seconds;
    }
    EXPECT_EQ(PageTargetsAt(run, RunEvents{}, 100).entry, nullptr);
}
