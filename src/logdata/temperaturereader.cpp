// The lens temperature log: time first, then three temperatures separated by tabs.
#include "logparsers.h"
#include "readerkit.h"

namespace runscope {

TemperatureLog ParseTemperatureLog(std::string_view text)
{
    using namespace reader;
    TemperatureLog result;
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line))
        return result;
    // The copy of `lines` already stands past the first line, so a header holding "time" is
    // skipped; otherwise a fresh reader takes the first line as data too.
    LineReader dataLines = contains(line, "time") ? lines : LineReader(text);
    LogColumns columns(3);
    columns.reserve(sampleCapacityFor(text));

    WholeSecondClock clock(WholeSecondClock::StampAt::LineStart);
    std::string_view row;
    readProtected(text, row, result, [&] {
        while (dataLines.next(row)) {
            SampleData sample;
            // Rows for which the clock gives no sample add nothing and do not stop the read.
            if (!clock.take(row, columns.seconds(), sample))
                continue;
            // Each call moves one field on: r1 starts at the first temperature, r2 at the second,
            // r3 at the third.
            const std::string_view r1 = afterFirstTab(row);
            const std::string_view r2 = afterFirstTab(r1);
            const std::string_view r3 = afterFirstTab(r2);
            const double t1 = parseFloat(upToFirstTab(r1));
            const double t2 = parseFloat(upToFirstTab(r2));
            // The third temperature is the rest of the line, so it needs no cut at a tab.
            const double t3 = parseFloat(r3);
            columns.add(sample, {t1, t2, t3});
        }
    });
    for (std::size_t i = 0; i < 3; ++i)
        result.columns[i] = columns.column(i);
    // Time base and date are taken from the clock once every row has passed through it.
    result.timeBase = clock.timeBase();
    result.date = clock.date();
    return result;
}

} // namespace runscope
