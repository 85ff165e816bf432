// The autosampler log: heading lines naming the quantity, then date and time, a tab, the value.
#include "logparsers.h"
#include "readerkit.h"

namespace runscope {

AutosamplerLog ParseAutosamplerLog(std::string_view text)
{
    using namespace reader;
    AutosamplerLog result;
    LineReader lines(text);

    // Each heading check looks once at the current first line, in this order.
    struct Heading {
        const char *texts[2];
        const char *caption;
    };
    // Each heading is tried once, in this order, against the current first line. A match adds its
    // caption and consumes that line, so up to three heading lines are taken, only in this order.
    // A line that matches none is left for the next check and then for the data.
    static constexpr Heading kHeadings[] = {
        {{"load [kg]", nullptr}, "Autosampler load [kg]"},
        {{"load [N]", nullptr}, "Autosampler load [N]"},
        {{"temp [C]", "temp[C]"}, "Autosampler temp. [C]"},
    };
    for (const Heading &heading : kHeadings) {
        // A copy, so a line that matches no heading is not consumed.
        LineReader peek = lines;
        std::string_view first;
        if (!peek.next(first))
            break;
        const bool matches =
            contains(first, heading.texts[0]) || (heading.texts[1] && contains(first, heading.texts[1]));
        if (matches) {
            result.captions.append(QLatin1String(heading.caption));
            lines = peek;
        }
    }
    // Headings only, or empty text: the captions come back without samples.
    if (lines.atEnd())
        return result;
    LogColumns columns(1);
    columns.reserve(sampleCapacityFor(text));

    WholeSecondClock clock(WholeSecondClock::StampAt::AfterDate);
    std::string_view row;
    readProtected(text, row, result, [&] {
        while (lines.next(row)) {
            SampleData sample;
            // Rows for which clock.take returns false are skipped.
            if (!clock.take(row, columns.seconds(), sample))
                continue;
            // The value is the text after the first tab, cut at a second tab if there is one.
            std::string_view value = afterFirstTab(row);
            if (hasTab(value))
                value = upToFirstTab(value);
            columns.add(sample, {parseFloat(value)});
        }
    });
    result.samples = columns.column(0);
    result.timeBase = clock.timeBase();
    result.date = clock.date();
    return result;
}

} // namespace runscope
