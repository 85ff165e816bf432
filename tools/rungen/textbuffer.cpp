/*
 * Implements TextFile, a buffered file writer with its own number formatting. Text collects in a
 * string that goes to the C file only at line ends once it has reached 1 MiB, and again at close.
 * integer, padded and fixed build digits by hand, with fixed made of integer and padded, and date
 * and clock made of padded. close flushes, closes the file and throws on failure; the destructor
 * calls it only as a fallback and swallows any errors.
 */
#include "textbuffer.h"

#include <cmath>
#include <stdexcept>

namespace runscope::rungen {

namespace {
constexpr std::size_t kFlushSize = 1 << 20;
}

TextFile::TextFile(const std::string &path, bool crlf) : m_path(path), m_crlf(crlf)
{
    // Binary mode, so the CR LF chosen in endLine is written unchanged.
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        throw std::runtime_error("cannot write " + path);
    // The extra 4096 bytes let the line that crosses the flush size finish without a reallocation.
    m_buffer.reserve(kFlushSize + 4096);
}

TextFile::~TextFile()
{
    if (m_file) {
        try {
            close();
        } catch (...) {
            // A destructor must not throw; close() reports errors to callers that ask.
        }
    }
}

void TextFile::endLine()
{
    if (m_crlf)
        m_buffer.push_back('\r');
    m_buffer.push_back('\n');
    if (m_buffer.size() >= kFlushSize)
        flush();
}

void TextFile::flush()
{
    if (m_buffer.empty())
        return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size())
        throw std::runtime_error("write error on " + m_path);
    // m_written counts only flushed bytes. bytesWritten adds the bytes still in the buffer.
    m_written += m_buffer.size();
    m_buffer.clear();
}

void TextFile::close()
{
    if (!m_file)
        return;
    flush();
    const int rc = std::fclose(m_file);
    // The file is cleared before the error check, so a failed close is not retried by a later
    // close or by the destructor.
    m_file = nullptr;
    if (rc != 0)
        throw std::runtime_error("write error on " + m_path);
}

void TextFile::integer(std::int64_t value)
{
    char digits[24];
    int n = 0;
    // Negating in unsigned arithmetic also handles the most negative int64. Digits are collected
    // lowest first and pushed in reverse.
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        m_buffer.push_back('-');
    while (n)
        m_buffer.push_back(digits[--n]);
}

void TextFile::padded(std::int64_t value, int width)
{
    char digits[24];
    int n = 0;
    auto magnitude = static_cast<std::uint64_t>(value);
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    // Values wider than `width` are not cut: padded(12345, 4) writes "12345".
    for (int i = n; i < width; ++i)
        m_buffer.push_back('0');
    while (n)
        m_buffer.push_back(digits[--n]);
}

void TextFile::fixed(double value, int decimals)
{
    // kScale covers 0 to 6 decimals. As an example, 3.07 with two decimals gives 307 units, which
    // is written as "3" plus "." plus the padded "07".
    static constexpr double kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const double scaled = std::fabs(value) * kScale[decimals];
    const auto units = static_cast<std::int64_t>(scaled + 0.5);
    if (value < 0 && units != 0)
        m_buffer.push_back('-');
    const auto scale = static_cast<std::int64_t>(kScale[decimals]);
    integer(units / scale);
    if (decimals > 0) {
        m_buffer.push_back('.');
        padded(units % scale, decimals);
    }
}

void TextFile::date(int year, int month, int day)
{
    padded(year, 4);
    m_buffer.push_back('-');
    padded(month, 2);
    m_buffer.push_back('-');
    padded(day, 2);
}

void TextFile::clock(int hours, int minutes, int seconds, int millis)
{
    padded(hours, 2);
    m_buffer.push_back(':');
    padded(minutes, 2);
    m_buffer.push_back(':');
    padded(seconds, 2);
    m_buffer.push_back('.');
    padded(millis, 3);
}

} // namespace runscope::rungen
