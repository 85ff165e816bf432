// The lens temperature log: time first, then three temperatures separated by tabs.
#include "logparsers.h"
#include "readerkit.h"

namespace runscope {

TemperatureLog ParseTemperatureLog(std::string_view text)
{
    using namespace reader;
    TemperatureLog result;
    SampleList &list1 = result.columns[0];
    SampleList &list2 = result.columns[1];
    SampleList &list3 = result.columns[2];
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line))
        return result;
    LineReader dataLines = contains(line, "time") ? lines : LineReader(text);
    const std::size_t estimate = sampleCapacityFor(text);
    reader::reserveSamples(list1, estimate);
    reader::reserveSamples(list2, estimate);
    reader::reserveSamples(list3, estimate);

    WholeSecondClock clock(WholeSecondClock::StampAt::LineStart);
    std::string_view row;
    readProtected(text, row, result, [&] {
        while (dataLines.next(row)) {
            SampleData sample;
            if (!clock.take(row, list1, sample))
                continue;
            const std::string_view r1 = afterFirstTab(row);
            const std::string_view r2 = afterFirstTab(r1);
            const std::string_view r3 = afterFirstTab(r2);
            const double t1 = parseFloat(upToFirstTab(r1));
            const double t2 = parseFloat(upToFirstTab(r2));
            const double t3 = parseFloat(r3);
            sample.value = t1;
            list1.push_back(sample);
            sample.value = t2;
            list2.push_back(sample);
            sample.value = t3;
            list3.push_back(sample);
        }
    });
    result.timeBase = clock.timeBase();
    result.date = clock.date();
    return result;
}

} // namespace runscope
