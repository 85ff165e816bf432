// The legacy pump logs: date and time, then two to four value columns separated by tabs.
// Value columns that do not convert become NaN (a gap), except the pressure of the
// two-value form, which stops the file with the load error prompt.
#include "logparsers.h"
#include "readerkit.h"

#include <limits>

namespace runscope {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double valueOrNaN(std::string_view text)
{
    double v = 0.0;
    return tryParseFloat(text, v) ? v : kNaN;
}

std::size_t columnCount(PumpForm form)
{
    switch (form) {
    case PumpForm::FourValue:
        return 4;
    case PumpForm::TwoValue:
        return 2;
    case PumpForm::SamplePump:
        return 3;
    }
    return 2;
}

} // namespace

PumpLog ParsePumpLog(std::string_view text, PumpForm form)
{
    using namespace reader;
    PumpLog result;
    result.columns.resize(2);
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line))
        return result;
    if (contains(line, "Voltage [V]"))
        return result; // not a pump log
    LineReader dataLines = lines;
    if (!contains(line, "time"))
        dataLines = LineReader(text); // the first line is data

    const std::size_t columnsInForm = columnCount(form);
    LogColumns columns(columnsInForm);
    columns.reserve(sampleCapacityFor(text));

    WholeSecondClock clock(WholeSecondClock::StampAt::AfterDate);
    std::string_view row;
    readProtected(text, row, result, [&] {
        while (dataLines.next(row)) {
            SampleData sample;
            const std::size_t firstTab = row.find('\t');
            if (!clock.take(row, firstTab, columns.seconds(), sample))
                continue; // one sample per second: later lines of the same second are skipped whole

            const TabColumns r(row, firstTab); // the columns, split in one scan
            double v2 = valueOrNaN(r.upToTab(1));
            double v3 = 0.0;
            double v4 = 0.0;
            double v5 = 0.0;
            switch (form) {
            case PumpForm::FourValue: {
                v3 = valueOrNaN(r.upToTab(2));
                v4 = valueOrNaN(r.upToTab(3));
                const std::string_view forward = trimControl(r.r(4));
                v5 = forward.empty() ? 0.0 : valueOrNaN(forward);
                break;
            }
            case PumpForm::TwoValue:
                // The pressure column has no protection of its own: a bad value ends the file.
                v3 = parseFloat(r.hasTab(2) ? r.upToTab(2) : r.r(2));
                break;
            case PumpForm::SamplePump: {
                v3 = valueOrNaN(r.hasTab(2) ? r.upToTab(2) : r.r(2));
                const std::string_view forward = r.hasTab(2) ? trimControl(r.r(3)) : std::string_view{};
                v4 = forward.empty() ? 0.0 : valueOrNaN(forward);
                break;
            }
            }
            // The line's samples go in together, after every column has been read.
            columns.add(sample, {v2, v3, v4, v5});
        }
    });
    result.columns.clear();
    for (std::size_t i = 0; i < columnsInForm; ++i)
        result.columns.push_back(columns.column(i));
    result.timeBase = clock.timeBase();
    result.date = clock.date();
    return result;
}

} // namespace runscope
