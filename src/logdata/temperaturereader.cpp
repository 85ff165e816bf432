// The lens temperature log: time first, then three temperatures separated by tabs.
#include "folderlookup.h"
#include "numbers.h"
#include "readerkit.h"
#include "runloader.h"
#include "textlines.h"
#include "timestamp.h"

namespace runscope {

void RunLoader::ReadTemperatureLog(int ch1, int ch2, const QString &folder, int ch3)
{
    using namespace reader;
    const QStringList matches = findFilesMatching(folder, QStringLiteral("corvane-halden-lens*.txt"));
    const QString path = matches.isEmpty() ? QString() : matches.first();
    const std::optional<LogFile> file = openLog(path, {ch1, ch2, ch3}); // no match: an empty name
    if (!file)
        return; // no temperature log: the slots stay as they are
    SampleList &list1 = m_run.newSampleList(ch1);
    SampleList &list2 = m_run.newSampleList(ch2);
    SampleList &list3 = m_run.newSampleList(ch3);
    const std::string_view text = file->text();
    LineReader lines(text);
    std::string_view line;
    if (!lines.next(line))
        return;
    LineReader dataLines = contains(line, "time") ? lines : LineReader(text);
    const std::size_t estimate = sampleCapacityFor(text);
    list1.reserve(estimate);
    list2.reserve(estimate);
    list3.reserve(estimate);

    runProtected([&] {
        WholeSecondClock clock(m_run.timeBase, WholeSecondClock::StampAt::LineStart);
        std::string_view row;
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
}

} // namespace runscope
