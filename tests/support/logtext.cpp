/*
 * Builds the text of small hand-written logs. clockStamp gives the time column, the seriesLog
 * overloads put one value a second after it, and pumpLog adds a header and a dated stamp through
 * pumpLine. Every line ends in CR LF, and one chosen pump line can carry a pressure the reader
 * refuses.
 */
#include "logtext.h"

namespace runscope::test {

QByteArray clockStamp(int second)
{
    // Minutes and seconds come from one count: second 75 gives "10:01:15.000". From 3600 on, the
    // minutes read 60 and more rather than moving to the next hour.
    return "10:" + QByteArray::number(second / 60).rightJustified(2, '0') + ":" +
           QByteArray::number(second % 60).rightJustified(2, '0') + ".000";
}

QByteArray seriesLog(int seconds, const std::function<double(int)> &value)
{
    QByteArray text;
    for (int s = 0; s < seconds; ++s)
        text += clockStamp(s) + "\t" + QByteArray::number(value(s)) + "\r\n";
    return text;
}

QByteArray seriesLog(int seconds, double base)
{
    // s % 50 cycles the value: with base 100, second 0 gives 100, second 49 gives 149 and second
    // 50 gives 100 again.
    return seriesLog(seconds, [base](int s) { return base + (s % 50); });
}

QByteArray seriesLog(std::initializer_list<double> values)
{
    QByteArray text;
    int s = 0;
    for (double v : values)
        text += clockStamp(s++) + "\t" + QByteArray::number(v) + "\r\n";
    return text;
}

QByteArray pumpLine(const QByteArray &time, std::initializer_list<const char *> columns)
{
    QByteArray line = "2024-03-05 " + time;
    for (const char *c : columns)
        line += QByteArray("\t") + c;
    return line + "\r\n";
}

QByteArray pumpLog(int lines, const char *pressure, int badLine)
{
    QByteArray text = "date time\tflow\tpressure\tsensor\tforward\r\n";
    for (int i = 0; i < lines; ++i)
        text += pumpLine(clockStamp(i), {"1.0", i == badLine ? "1,5" : pressure, "0.9", "1.1"});
    return text;
}

} // namespace runscope::test
