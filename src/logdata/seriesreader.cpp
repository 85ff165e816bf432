// The new file set's two-column logs: time first, a tab, the value.
#include "numbers.h"
#include "runloader.h"
#include "textlines.h"
#include "timestamp.h"

namespace runscope {

void RunLoader::ReadSeriesLog(int channel, const QString &path)
{
    const std::optional<LogFile> file = openLog(path, {channel});
    if (!file)
        return; // a missing file leaves whatever the slot holds
    SampleList &list = m_run.newSampleList(channel);
    const std::string_view text = file->text();
    if (text.empty())
        return;
    list.reserve(sampleCapacityFor(text));

    runProtected([&] {
        LineReader lines(text);
        RollOver rollOver;
        std::string_view line;
        bool first = true;
        while (lines.next(line)) {
            const StampTime stamp = readStamp(line, 1);
            const std::int64_t absolute = rollOver.absolute(stamp); // milliseconds are dropped here
            if (first) {
                m_run.timeBase = toSeconds(absolute);
                first = false;
            }
            SampleData sample;
            sample.seconds = toSeconds(absolute - m_run.timeBase);
            sample.millis = static_cast<std::uint16_t>(stamp.millis);
            const std::size_t tab = line.find('\t');
            const std::string_view value = tab == std::string_view::npos ? line.substr(0, 10) : line.substr(tab + 1, 10);
            sample.value = parseFloat(value);
            list.push_back(sample);
        }
    });
}

} // namespace runscope
