#pragma once
// "Export Visible Data...": the shown channels of a graph window over its visible time
// range as CSV text (RFC 4180: comma separated, CRLF line ends, fields quoted when they
// hold a comma, a quote or a line break).
//
// Rows: the channels share rows, one per sampling instant of the run. The sampling
// interval is the usual spacing of the shown channels' samples (whole seconds for logs
// written about once a second); the instants start at the run's earliest sample of a
// shown channel and follow each other at that interval. Each channel's cell holds its
// sample nearest to the instant within half an interval (from half before up to just under
// half after), empty where there is none or its value is missing (NaN). Rows run from the
// first to the last instant in the visible range that has any value; empty rows between
// show gaps in the logs.
// Columns: "Date and time" (ISO 8601 with milliseconds, 2024-03-05T08:00:00.033, when the
// logs write the run's date; else the time of day alone, 08:00:00.033), "Run time" (the
// time since the run's start as the time axis writes it, H:MM:SS), then one per channel.
// Values are written in the shortest form that reads back as the stored number. Headings
// that a spreadsheet would take for a formula are written with a leading apostrophe.

#include <logdata/rundata.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace runscope {

struct ExportChannel {
    int channel = 0;
    QString caption; // the column heading
};

struct VisibleDataExport {
    QByteArray csv;  // empty when there is nothing to export
    QString problem; // why there is nothing ("" when csv holds the data)
    int rows = 0;    // data rows, heading excluded
};

inline constexpr const char *kNoChannelShown = "No channel is shown.";
inline constexpr const char *kNothingVisible = "No data lies in the visible time range.";

// `first` and `last` are the visible range in seconds of the run's time axis (both kept).
// The date comes from the run (`startDate`).
VisibleDataExport BuildVisibleDataCsv(const RunData &run, const std::vector<ExportChannel> &shown, std::int64_t first,
                                      std::int64_t last);

// One field as RFC 4180 writes it.
QString CsvField(const QString &text);
// A text field that a spreadsheet will not run as a formula: a leading = + - @, tab or
// carriage return gets an apostrophe in front.
QString CsvTextField(const QString &text);

} // namespace runscope
