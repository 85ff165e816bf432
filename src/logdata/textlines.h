#pragma once
// Log files as 8-bit text, mapped rather than copied, and walked line by line.
// Lines end at CR LF, LF or a lone CR; a last line without a line end counts.
// A mapped log is not held in memory whole: as a LineReader (or countByte) walks it, the
// pages just ahead are mapped in together and those well behind are let go (they stay in
// the system's file cache and come back if read again), so reading a long log costs a few
// hundred KiB of resident pages rather than its size.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

class QFile;

namespace runscope {

// A log file that exists but cannot be opened or read.
class FileOpenError : public std::runtime_error {
public:
    explicit FileOpenError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class LogFile {
public:
    // Nothing when the file does not exist; throws FileOpenError when it exists but
    // cannot be read.
    static std::optional<LogFile> open(const QString &path);
    // A log already in memory (shares the bytes).
    static LogFile fromBytes(const QByteArray &bytes);

    LogFile(LogFile &&) noexcept;
    LogFile &operator=(LogFile &&) noexcept;
    ~LogFile();

    std::string_view text() const { return m_text; }
    // Lets go of the mapped pages still resident (the text stays readable): for a log
    // read to its end but kept open.
    void releasePages() const;

private:
    LogFile();
    void unmap();
    std::unique_ptr<QFile> m_file; // keeps the mapping alive
    QByteArray m_copy;             // used where mapping is not possible
    std::string_view m_text;
};

// Reading at `at` in a mapped log: maps in the pages of the next steps, lets go of those
// more than a step behind. Returns where to call it next (UINTPTR_MAX: `at` lies in no
// mapped log, nothing to do).
std::uintptr_t PagesPassed(const char *at);

// Every few thousand lines it reports the bytes walked to the thread's parse watch and
// throws LoadStopped when the load was asked to stop (parsewatch.h).
class LineReader {
public:
    explicit LineReader(std::string_view text)
        : m_rest(text), m_looked(text.data()), m_nextStep(PagesPassed(text.data()))
    {
    }
    // The next line without its line end; false when none is left.
    bool next(std::string_view &line);
    bool atEnd() const { return m_rest.empty(); }

private:
    static constexpr unsigned kLinesPerLook = 8192;
    void look();

    std::string_view m_rest;
    const char *m_looked; // where the watch was last told of
    unsigned m_untilLook = kLinesPerLook;
    std::uintptr_t m_nextStep; // where the pages around the reader are next looked after
    bool m_noLineFeed = false; // once no LF is left, stop searching for one (CR-only files)
};

// Maps in the pages of a range in one go instead of one fault per page as the range is
// first read (or written): a large log or sample list is walked once from end to end, and
// a fault per 4 KiB page costs more than the parsing of that page on a virtual machine.
// Only whole pages inside the range are touched; a hint, without effect where the system
// cannot do it.
void PrefaultForReading(const void *begin, std::size_t bytes);
void PrefaultForWriting(void *begin, std::size_t bytes);

// How often `c` occurs in `text`.
std::size_t countByte(std::string_view text, char c);
// Number of lines by the rules above.
std::size_t countLines(std::string_view text);
// A quick upper estimate of the line count.
std::size_t estimateLines(std::string_view text);
// How many samples a reader should make room for: one per line, but never more than a
// line holding at least a time stamp could give, so a file of empty lines costs nothing.
std::size_t sampleCapacityFor(std::string_view text);

inline bool contains(std::string_view line, std::string_view what)
{
    return line.find(what) != std::string_view::npos;
}

} // namespace runscope
