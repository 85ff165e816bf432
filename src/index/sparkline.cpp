/*
 * Builds and stores the range sparkline of a series. sparklineOf spreads the valued samples over
 * `parts` equal slices of the time between the first and last valued sample and keeps each slice's
 * lowest and highest value. encodeSparkline scales every part between the overall lowest and
 * highest value onto one byte each for low and high. decodeSparkline reverses the scaling, so a
 * round trip keeps each value to within half of 1/254 of the range, with the range bounds kept to
 * 7 significant digits.
 */
#include "sparkline.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace runscope::index {

namespace {

// Byte 255 marks a part with no value; values scale onto 0..254 only, so a value never yields 255.
constexpr int kNoValue = 255;
constexpr double kSteps = 254;

} // namespace

Sparkline sparklineOf(const SampleList &samples, int parts)
{
    Sparkline line;
    const auto valued = [](const SampleData &s) { return !std::isnan(s.value); };
    // NaN samples carry no value; a series of only NaN, or parts below 1, gives the empty line.
    const auto first = std::find_if(samples.begin(), samples.end(), valued);
    if (first == samples.end() || parts < 1)
        return line;
    const auto last = std::find_if(samples.rbegin(), samples.rend(), valued);
    const double begin = first->seconds;
    // One second more than the span, so the last sample falls into the last part.
    const double span = static_cast<double>(last->seconds) - begin + 1;
    const double nan = std::nan("");
    line.low.assign(static_cast<std::size_t>(parts), nan);
    line.high.assign(static_cast<std::size_t>(parts), nan);
    for (const SampleData &s : samples) {
        if (std::isnan(s.value))
            continue;
        // Example: valued samples from second 100 to 131 with 32 parts give span 32; a sample at
        // 115 lands in part 15 and one at 131 in part 31. The clamp keeps any sample outside
        // first..last in range.
        const auto part =
            static_cast<std::size_t>(std::clamp(static_cast<int>((s.seconds - begin) / span * parts), 0, parts - 1));
        double &low = line.low[part], &high = line.high[part];
        // A part's first value sets both low and high; low and high of a part are NaN together.
        if (std::isnan(low)) {
            low = high = s.value;
        } else {
            low = std::min(low, s.value);
            high = std::max(high, s.value);
        }
    }
    return line;
}

QString encodeSparkline(const Sparkline &line)
{
    // Overall range over the filled parts only; it stays inverted (low > high) when every part is
    // empty, and "" is returned then.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (std::size_t i = 0; i < line.low.size(); ++i) {
        if (!std::isnan(line.low[i])) {
            low = std::min(low, line.low[i]);
            high = std::max(high, line.high[i]);
        }
    }
    if (low > high)
        return {};
    // A flat series would divide by zero; range 1 maps every value to step 0.
    const double range = high > low ? high - low : 1;
    QByteArray bytes;
    const auto step = [&](double v) {
        // Example: low 10, high 20, value 15 gives 0.5 * 254 = 127.
        return std::isnan(v) ? kNoValue : static_cast<int>(std::lround((v - low) / range * kSteps));
    };
    for (std::size_t i = 0; i < line.low.size(); ++i) {
        bytes.append(static_cast<char>(step(line.low[i])));
        bytes.append(static_cast<char>(step(line.high[i])));
    }
    return QStringLiteral("%1 %2 %3").arg(low, 0, 'g', 7).arg(high, 0, 'g', 7).arg(QString::fromLatin1(bytes.toHex()));
}

Sparkline decodeSparkline(const QString &text)
{
    Sparkline line;
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != 3)
        return line;
    bool lowOk = false, highOk = false;
    const double low = parts[0].toDouble(&lowOk), high = parts[1].toDouble(&highOk);
    const QByteArray bytes = QByteArray::fromHex(parts[2].toLatin1());
    // Rejects a wrong field count, unparsable bounds, no bytes, or an odd byte count, since bytes
    // come in low/high pairs.
    if (!lowOk || !highOk || bytes.isEmpty() || bytes.size() % 2 != 0)
        return line;
    const double range = high > low ? high - low : 1;
    const auto value = [&](char b) {
        const int step = static_cast<unsigned char>(b);
        // Example: low 10, high 20, step 127 gives 10 + 127/254 * 10 = 15.
        return step == kNoValue ? std::nan("") : low + step / kSteps * range;
    };
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        line.low.push_back(value(bytes[i]));
        line.high.push_back(value(bytes[i + 1]));
    }
    return line;
}

} // namespace runscope::index
