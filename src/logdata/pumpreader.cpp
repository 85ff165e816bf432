// The legacy pump logs: date and time, then two to four value columns separated by tabs.
// Value columns that do not convert become NaN (a gap), except the pressure of the
// two-value form, which stops the file with the load error prompt.
#include "numbers.h"
#include "readerkit.h"
#include "runloader.h"
#include "textlines.h"
#include "timestamp.h"

#include <cmath>
#include <limits>

namespace runscope {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double valueOrNaN(std::string_view text)
{
    double v = 0.0;
    return tryParseFloat(text, v) ? v : kNaN;
}

} // namespace

void RunLoader::ReadPumpLog(int col2, int col3, const QString &path, int col5, int col4)
{
    readPumpFile(col4 >= chNone ? PumpForm::TwoValue : PumpForm::FourValue, col2, col3, path, col5, col4);
}

void RunLoader::ReadSamplePumpLog(int col2, int col3, const QString &path, int spare, int col4)
{
    readPumpFile(PumpForm::SamplePump, col2, col3, path, spare, col4);
}

void RunLoader::readPumpFile(PumpForm form, int col2, int col3, const QString &path, int col5, int col4)
{
    using namespace reader;
    const std::optional<LogFile> file = openLog(path, {col2, col3, col5, col4});
    if (!file)
        return; // a missing file leaves whatever the slots hold
    SampleList &list2 = m_run.newSampleList(col2);
    SampleList &list3 = m_run.newSampleList(col3);
    const std::string_view text = file->text();
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line))
        return;
    if (contains(line, "Voltage [V]"))
        return; // not a pump log
    LineReader dataLines = lines;
    if (!contains(line, "time"))
        dataLines = LineReader(text); // the first line is data

    SampleList *list4 = nullptr;
    SampleList *list5 = nullptr;
    if (form == PumpForm::FourValue) {
        list4 = &m_run.newSampleList(col4);
        if (col5 < chNone)
            list5 = &m_run.newSampleList(col5);
    } else if (form == PumpForm::SamplePump) {
        list4 = &m_run.newSampleList(col4);
    }
    const std::size_t estimate = sampleCapacityFor(text);
    for (SampleList *l : {&list2, &list3, list4, list5})
        if (l)
            l->reserve(estimate);

    runProtected([&] {
        WholeSecondClock clock(m_run.timeBase, WholeSecondClock::StampAt::AfterDate);
        std::string_view row;
        while (dataLines.next(row)) {
            SampleData sample;
            if (!clock.take(row, list2, sample))
                continue; // one sample per second: later lines of the same second are skipped whole

            const std::string_view r1 = afterFirstTab(row);
            const std::string_view r2 = afterFirstTab(r1);
            double v2 = valueOrNaN(upToFirstTab(r1));
            double v3 = 0.0;
            double v4 = 0.0;
            double v5 = 0.0;
            switch (form) {
            case PumpForm::FourValue: {
                const std::string_view r3 = afterFirstTab(r2);
                const std::string_view r4 = afterFirstTab(r3);
                v3 = valueOrNaN(upToFirstTab(r2));
                v4 = valueOrNaN(upToFirstTab(r3));
                const std::string_view forward = trimControl(r4);
                v5 = forward.empty() ? 0.0 : valueOrNaN(forward);
                break;
            }
            case PumpForm::TwoValue:
                // The pressure column has no protection of its own: a bad value ends the file.
                v3 = parseFloat(hasTab(r2) ? upToFirstTab(r2) : r2);
                break;
            case PumpForm::SamplePump: {
                v3 = valueOrNaN(hasTab(r2) ? upToFirstTab(r2) : r2);
                const std::string_view forward = hasTab(r2) ? trimControl(afterFirstTab(r2)) : std::string_view{};
                v4 = forward.empty() ? 0.0 : valueOrNaN(forward);
                break;
            }
            }
            // The line's samples go in together, after every column has been read.
            sample.value = v2;
            list2.push_back(sample);
            sample.value = v3;
            list3.push_back(sample);
            if (list4) {
                sample.value = v4;
                list4->push_back(sample);
            }
            if (list5) {
                sample.value = v5;
                list5->push_back(sample);
            }
        }
    });
}

} // namespace runscope
