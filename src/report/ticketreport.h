#pragma once
// The ticket report: one self-contained HTML file about a run as a graph window shows it —
// who the run is, the picture, the view's time range, the shown channels' figures over that
// range, the pinned labels and areas, and the jobs, error entries and command-log lines of
// the range. Every text from a log, a file name or a label is written with the pages'
// escaping; the picture is inline; the file refers to nothing outside itself.
// Widget-free: the caller hands in the picture as PNG bytes.

#include "logdata/rundata.h"
#include "views/errorentries.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace runscope {

struct TicketChannel {
    int channel = 0;
    QString caption;
    std::uint32_t color = 0; // 0x00BBGGRR
};

// A pinned label and the channel whose line it sits on.
struct TicketLabel {
    int channel = 0;
    std::int32_t seconds = 0;
    double value = 0;
    QString text;
};

struct TicketInput {
    const RunData *run = nullptr;
    QString source;    // the archive or folder the run came from, as the tree names it
    QString runFolder; // the run folder on disk
    QString runName;   // the run as the tree lists it ("LogFiles/Run1")
    QString fileSet;   // legacy|new|older
    QByteArray picturePng;
    std::int64_t firstSecond = 0; // the view's time range on the run's axis
    std::int64_t lastSecond = 0;
    std::vector<TicketChannel> channels; // the shown channels in channel order
    std::vector<TicketLabel> labels;     // in the order they were pinned
    std::vector<ErrorEntry> errorEntries;
    QStringList commandLog; // the run's command-log lines as read
};

struct ChannelFigures {
    int channel = 0;
    std::int64_t samples = 0; // non-NaN samples in the range
    std::optional<double> minimum, maximum, mean;
};

// Figures over the samples whose time lies in first..last (NaN values left out).
ChannelFigures channelFigures(int channel, const SampleList &samples, std::int64_t first, std::int64_t last);

struct TicketFigures {
    std::vector<ChannelFigures> channels;
    std::vector<const TaskData *> jobs; // overlapping the range, in list order
    std::vector<ErrorEntry> errors;     // in the range, in time order
    struct LogLine {
        std::int64_t seconds;
        QString text;
    };
    std::vector<LogLine> commandLog; // stamped lines in the range, file order, at most kMaxLogLines
    std::int64_t commandLogInRange = 0;
};
inline constexpr std::int64_t kMaxLogLines = 2000;

TicketFigures ticketFigures(const TicketInput &input);

// The report's lines (UTF-8 when written).
QStringList buildTicketReport(const TicketInput &input, const TicketFigures &figures);

// The run's start as "yyyy-MM-dd HH:mm:ss" (no date when the logs write none).
QString runStartText(const RunData &run);

// Writes the lines with LF through a temporary file renamed into place; false on failure.
bool saveTicketReport(const QString &path, const QStringList &lines);

} // namespace runscope
