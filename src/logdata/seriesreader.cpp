// The new file set's two-column logs: time first, a tab, the value.
#include "logparsers.h"
#include "readerkit.h"

namespace runscope {

// Each line's stamp is read from character 1 with milliseconds; sample times are whole seconds
// after the first line's second, with the milliseconds kept beside them.
SeriesLog ParseSeriesLog(std::string_view text)
{
    SeriesLog result;
    // Empty text gives a log with no samples and no time base.
    if (text.empty())
        return result;
    reader::LogColumns columns(1);
    columns.reserve(sampleCapacityFor(text));

    std::string_view line;
    reader::readProtected(text, line, result, [&] {
        LineReader lines(text);
        RollOver rollOver;
        std::int32_t timeBase = 0;
        bool first = true;
        while (lines.next(line)) {
            const StampTime stamp = readStamp(line, 1);
            // RollOver carries the hour offset across lines, so 23:59:59 then 00:00:01 give 86399
            // and 86401 rather than falling back.
            const std::int64_t absolute = rollOver.absolute(stamp); // milliseconds are dropped here
            if (first) {
                // Only the first line sets the base, so its sample lands at second 0.
                timeBase = toSeconds(absolute);
                result.timeBase = timeBase;
                first = false;
            }
            SampleData sample;
            sample.seconds = toSeconds(absolute - timeBase);
            sample.millis = static_cast<std::uint16_t>(stamp.millis);
            const std::size_t tab = line.find('\t');
            const std::string_view value =
                tab == std::string_view::npos ? line.substr(0, 10) : line.substr(tab + 1, 10);
            columns.add(sample, {parseFloat(value)});
        }
    });
    result.samples = columns.column(0);
    return result;
}

} // namespace runscope
