#pragma once
// Log texts for tests that write small runs by hand: the time stamps, series logs and pump
// logs the readers expect (tab-separated, CR LF line ends).

#include <QByteArray>

#include <functional>
#include <initializer_list>

namespace runscope::test {

// "10:MM:SS.000": the time of day `second` seconds after 10:00:00 (within the hour).
QByteArray clockStamp(int second);

// A series log (time, value) of `seconds` lines from 10:00:00 with the value value(second).
QByteArray seriesLog(int seconds, const std::function<double(int)> &value);
// The same with values base .. base + 49, repeating.
QByteArray seriesLog(int seconds, double base);
// The given values, one a second from 10:00:00.
QByteArray seriesLog(std::initializer_list<double> values);

// One line of a dated pump log: "2024-03-05 TIME" and the columns.
QByteArray pumpLine(const QByteArray &time, std::initializer_list<const char *> columns);
// A pump log with its header, `lines` seconds from 10:00:00: flow 1.0, the given pressure,
// sensor 0.9, forward 1.1; line badLine (0-based) has the pressure "1,5", which the reader refuses.
QByteArray pumpLog(int lines, const char *pressure = "200", int badLine = -1);

} // namespace runscope::test
