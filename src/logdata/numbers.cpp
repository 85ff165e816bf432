/*
 * Reads numbers out of log text and writes them back. The readers accept only plain decimal shapes
 * with blanks and one sign, return false on anything else and write `out` only on success;
 * parseInteger and parseFloat throw ConversionError quoting the text instead. formatFixed writes a
 * fixed count of decimals, rounding the value's shortest decimal digits half away from zero;
 * shortestDouble writes the shortest form.
 */
#include "numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace runscope {

ConversionError::ConversionError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimBlanks(std::string_view s)
{
    // Only spaces are trimmed; a tab makes the number invalid.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

} // namespace

bool tryParseInteger(std::string_view text, int &out)
{
    std::size_t i = 0;
    // Only leading spaces are skipped here: "12 " fails on its trailing blank, unlike
    // tryParseFloat.
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // An empty text or a lone sign is no number.
    if (i == text.size())
        return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i]))
            return false;
        value = value * 10 + (text[i] - '0');
        // With a 32-bit int the limit INT_MAX + 1 lets "-2147483648" reach INT_MIN and stops long
        // digit strings before long long overflows; "+2147483648" is then refused below.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX || value < INT_MIN)
        return false;
    out = static_cast<int>(value);
    return true;
}

int parseInteger(std::string_view text)
{
    int value = 0;
    if (!tryParseInteger(text, value))
        throw ConversionError(QLatin1Char('\'') + latin1(text) + QLatin1String("' is not a valid integer value"));
    return value;
}

bool tryParseFloat(std::string_view text, double &out)
{
    std::string_view s = trimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Fast path for the plain decimals that fill the logs ("123.456"): with at most 15
    // digits the mantissa and the power of ten are exact, so one division rounds correctly.
    {
        // "123.456" gives mantissa 123456 and fraction 3, so 123456 / 1e3; "12." divides by 1e0
        // and ".5" gives 5 / 1e1.
        static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        std::uint64_t mantissa = 0;
        int count = 0;
        int fraction = -1;
        std::size_t k = 0;
        for (; k < s.size(); ++k) {
            const char c = s[k];
            if (isDigit(c)) {
                mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
                ++count;
                if (fraction >= 0)
                    ++fraction;
            } else if (c == '.' && fraction < 0) {
                fraction = 0;
            } else {
                break;
            }
        }
        // An exponent, a stray character or more than 15 digits leaves k short or count too large
        // and falls through to the full check.
        if (k == s.size() && count > 0 && count <= 15) {
            const double v = static_cast<double>(mantissa) / kPow10[fraction > 0 ? fraction : 0];
            out = negative ? -v : v;
            return true;
        }
    }
    // Validate the shape ourselves: from_chars would also take "inf", "nan" and hex forms.
    std::size_t i = 0;
    // Accepted: digits on either side of an optional point, at least one in all, then an optional
    // exponent with at least one digit; "1e" and "." are refused.
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return false;
    }
    if (i != s.size())
        return false;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars reports overflow and underflow alike; strtod on the sign-stripped text tells them
    // apart: "1e400" is refused, "1e-400" reads as 0.
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is not a number we can hold.
        const double wide = std::strtod(std::string(s).c_str(), nullptr);
        if (std::isinf(wide))
            return false;
        value = 0.0;
    } else if (ec != std::errc() || ptr != s.data() + s.size()) {
        return false;
    }
    // The sign goes on last, so "-0" gives negative zero.
    out = negative ? -value : value;
    return true;
}

double parseFloat(std::string_view text)
{
    double value = 0.0;
    if (!tryParseFloat(text, value))
        throw ConversionError(QLatin1Char('\'') + latin1(text) +
                              QLatin1String("' is not a valid floating point value"));
    return value;
}

QString formatFixed(double value, int decimals, bool leadingZero)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // Shortest exact decimal digits of the value, then decimal rounding half away from zero.
    char buf[64];
    // Without a precision, scientific to_chars gives the shortest digits that read back to the
    // same double: 0.125 gives digits "125" with exponent -1, and two decimals round it to "0.13".
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const std::size_t ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    const int point = exponent + 1; // digits before the decimal point

    std::string intPart, fracPart;
    if (point <= 0) {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        intPart = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        intPart = digits.substr(0, static_cast<std::size_t>(point));
        fracPart = digits.substr(static_cast<std::size_t>(point));
    }
    // Pads so the digit just past the kept decimals always exists to decide the rounding.
    if (fracPart.size() < static_cast<std::size_t>(decimals) + 1)
        fracPart.append(static_cast<std::size_t>(decimals) + 1 - fracPart.size(), '0');
    const bool roundUp = fracPart[static_cast<std::size_t>(decimals)] >= '5';
    std::string all = intPart + fracPart.substr(0, static_cast<std::size_t>(decimals));
    if (roundUp) {
        int k = static_cast<int>(all.size()) - 1;
        // The carry runs left through nines: 9.995 to two decimals keeps "999", carries to "1000"
        // and reads as "10.00".
        while (k >= 0 && all[static_cast<std::size_t>(k)] == '9')
            all[static_cast<std::size_t>(k--)] = '0';
        if (k >= 0)
            ++all[static_cast<std::size_t>(k)];
        else
            all.insert(all.begin(), '1');
    }
    std::string ip = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
    const std::string fp = all.substr(all.size() - static_cast<std::size_t>(decimals));
    const std::size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? std::string("0") : ip.substr(nz);
    // The sign is added only when the rounded text is not zero, so -0.001 to two decimals prints
    // "0.00".
    const bool isZero = ip == "0" && fp.find_first_not_of('0') == std::string::npos;
    // Without the leading zero, 0.5 to one decimal prints ".5".
    if (!leadingZero && ip == "0")
        ip.clear();
    std::string out;
    if (value < 0 && !isZero)
        out += '-';
    out += ip;
    if (decimals > 0)
        out += '.' + fp;
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

std::string shortestDouble(double value)
{
    char buf[64];
    // Without a format, to_chars writes the shortest text that reads back to the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

} // namespace runscope
