// The autosampler log: heading lines naming the quantity, then date and time, a tab, the value.
#include "numbers.h"
#include "readerkit.h"
#include "runloader.h"
#include "textlines.h"
#include "timestamp.h"

namespace runscope {

void RunLoader::ReadAutosamplerLog(int channel, const QString &path)
{
    using namespace reader;
    const std::optional<LogFile> file = openLog(path, {channel});
    if (!file)
        return; // a missing file leaves whatever the slot holds
    SampleList &list = m_run.newSampleList(channel);
    const std::string_view text = file->text();
    LineReader lines(text);

    // Each heading check looks once at the current first line, in this order.
    struct Heading {
        const char *texts[2];
        const char *caption;
    };
    static constexpr Heading kHeadings[] = {
        {{"load [kg]", nullptr}, "Autosampler load [kg]"},
        {{"load [N]", nullptr}, "Autosampler load [N]"},
        {{"temp [C]", "temp[C]"}, "Autosampler temp. [C]"},
    };
    for (const Heading &heading : kHeadings) {
        LineReader peek = lines;
        std::string_view first;
        if (!peek.next(first))
            break;
        const bool matches = contains(first, heading.texts[0]) || (heading.texts[1] && contains(first, heading.texts[1]));
        if (matches) {
            m_hooks.setChannelCaption(channel, QLatin1String(heading.caption));
            lines = peek;
        }
    }
    if (lines.atEnd())
        return;
    list.reserve(sampleCapacityFor(text));

    runProtected([&] {
        WholeSecondClock clock(m_run.timeBase, WholeSecondClock::StampAt::AfterDate);
        std::string_view row;
        while (lines.next(row)) {
            SampleData sample;
            if (!clock.take(row, list, sample))
                continue;
            std::string_view value = afterFirstTab(row);
            if (hasTab(value))
                value = upToFirstTab(value);
            sample.value = parseFloat(value);
            list.push_back(sample);
        }
    });
}

} // namespace runscope
