#pragma once
// A buffered output file with the few formatters the logs need. Built for speed: a week
// of one-line-per-second logs is hundreds of megabytes, so no QString and no printf in
// the per-line path.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace runscope::rungen {

class TextFile {
public:
    // Opens (truncates) the file; throws std::runtime_error when it cannot.
    TextFile(const std::string &path, bool crlf);
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    void text(std::string_view s) { m_buffer.append(s); }
    void ch(char c) { m_buffer.push_back(c); }
    void tab() { m_buffer.push_back('\t'); }
    // Line end (CR LF or LF); flushes when the buffer is full.
    void endLine();
    void integer(std::int64_t value);
    // Zero-padded to `width` digits (value must be non-negative).
    void padded(std::int64_t value, int width);
    // Fixed-point with `decimals` digits after the point, rounded half away from zero.
    void fixed(double value, int decimals);
    // "YYYY-MM-DD"
    void date(int year, int month, int day);
    // "HH:MM:SS.mmm"; `hours` may be 0..99.
    void clock(int hours, int minutes, int seconds, int millis);

    void close();
    std::uint64_t bytesWritten() const { return m_written + m_buffer.size(); }
    const std::string &path() const { return m_path; }

private:
    void flush();

    std::string m_path;
    std::FILE *m_file = nullptr;
    std::string m_buffer;
    std::uint64_t m_written = 0;
    bool m_crlf;
};

} // namespace runscope::rungen
