#pragma once
// "Export Visible Data...": the shown channels of a graph window over its visible time
// range as CSV text (RFC 4180: comma separated, CRLF line ends, fields quoted when they
// hold a comma, a quote or a line break).
//
// Rows: one per distinct time stamp that any shown channel has inside the range, in time
// order; a channel without a sample at that stamp leaves its cell empty, as does a missing
// (NaN) value. Two stamps differ when their seconds or their millisecond parts differ.
// The first column is the stamp in the run's local time: "yyyy-MM-dd HH:mm:ss" when the
// run's start date is known, else the time of day "HH:mm:ss" (hours go on past 24 when
// the run goes past midnight). When any exported stamp has a millisecond part, every
// stamp shows it (".zzz"), so that rows never look alike. Values are written in the
// shortest form that reads back as the stored number.

#include <logdata/rundata.h>

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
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
// `runDate` is the date of the run's first time stamp, when known.
VisibleDataExport BuildVisibleDataCsv(const RunData &run, const std::vector<ExportChannel> &shown,
                                      std::int64_t first, std::int64_t last,
                                      std::optional<QDate> runDate = std::nullopt);

// One field as RFC 4180 writes it.
QString CsvField(const QString &text);

} // namespace runscope
