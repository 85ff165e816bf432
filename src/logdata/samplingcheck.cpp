// How many seconds of a pump log have no line: the legacy logs hold one line per second.
#include "logparsers.h"
#include "numbers.h"
#include "textlines.h"
#include "timestamp.h"

#include <algorithm>
#include <cmath>

namespace runscope {

namespace {
constexpr int kSkippedDataLines = 5; // the first lines after start-up are not examined
}

QString SampleGaps::traceLine(const QString &path) const
{
    return statistics ? *statistics + path + QStringLiteral("       |") : QString();
}

SampleGaps CheckSampleGaps(std::string_view text)
{
    SampleGaps result;
    const std::size_t lineCount = countLines(text);
    if (lineCount < 6)
        return result;
    LineReader lines(text);
    std::string_view line;
    lines.next(line);
    if (contains(line, "Voltage [V]"))
        return result;
    std::size_t removed = 1; // the heading, or the first data line
    if (!contains(line, "time"))
        --removed, lines = LineReader(text);
    for (int k = 0; k < kSkippedDataLines; ++k, ++removed)
        lines.next(line);
    const std::size_t n = lineCount - removed;

    double sum = 0.0, smallest = 255.0, largest = 0.0;
    long bad = 0, ok = 0;
    double p = 0.0, firstTime = 0.0, lastTime = 0.0;
    bool haveLast = false;
    try {
        RollOver rollOver;
        DateTimeStampStart stampStart;
        while (lines.next(line)) {
            const StampTime stamp = readStamp(line, stampStart.startOf(line));
            const double t = static_cast<double>(rollOver.absolute(stamp)) + stamp.millis * 0.001;
            if (p == 0.0) {
                firstTime = t;
            } else {
                const double d = t - p;
                sum += d;
                smallest = std::min(smallest, d);
                largest = std::max(largest, d);
                if (d > 1.4 || d < 0.6)
                    ++bad;
                else
                    ++ok;
                lastTime = t;
                haveLast = true;
            }
            p = t;
        }
    } catch (const std::exception &) {
        // A malformed stamp ends the examination quietly; what was gathered counts.
    }

    const double span = lastTime - firstTime;
    // With fewer than two examined times, or no time passing, there is nothing to measure.
    const double missing = (haveLast && span != 0.0) ? (span - (static_cast<double>(n) - 1.0)) * 100.0 / span : 0.0;
    const double timeDiff = sum - static_cast<double>(bad + ok);
    result.statistics = QStringLiteral("|   Missing:") + formatFixed(missing, 0) + QStringLiteral(" %    TimeDiff:") +
                        formatFixed(timeDiff, 1) + QStringLiteral("    Worst:") + formatFixed(smallest, 1) +
                        QStringLiteral(" - ") + formatFixed(largest, 1) + QStringLiteral("     Bad:") +
                        QString::number(bad) + QStringLiteral("     OK:") + QString::number(ok) +
                        QStringLiteral("     ");
    if (std::isfinite(missing) && std::fabs(missing) <= 2147483647.0)
        result.missingPercent = static_cast<int>(std::trunc(missing));
    return result;
}

} // namespace runscope
