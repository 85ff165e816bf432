#pragma once
// Number conversions with the program's fixed format: "." as decimal separator, no
// thousands separator, whatever the locale. Conversions raise ConversionError with the
// exact message the load error prompt shows.

#include <QString>

#include <stdexcept>
#include <string_view>

namespace runscope {

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Optional leading blanks, optional sign, decimal digits, nothing after.
// Raises "'<text>' is not a valid integer value".
int parseInteger(std::string_view text);
bool tryParseInteger(std::string_view text, int &out);

// Blanks around the number allowed, optional sign, digits with an optional "." part,
// optional exponent (E or e). Raises "'<text>' is not a valid floating point value".
double parseFloat(std::string_view text);
bool tryParseFloat(std::string_view text, double &out);

// Fixed-point formatting as format patterns do it ("0.00", "0.0", "0"; "#.0" drops
// the leading zero): the shortest exact decimal form of the value rounded half away
// from zero.
QString formatFixed(double value, int decimals, bool leadingZero = true);

// The shortest text that reads back to the same double (for JSON and traces).
std::string shortestDouble(double value);

// Latin-1 bridge: log text is 8-bit and every byte must survive.
inline QString latin1(std::string_view text)
{
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace runscope
