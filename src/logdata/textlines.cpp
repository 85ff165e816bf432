#include "textlines.h"

#include "parsewatch.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace runscope {

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kStep = 256 * 1024; // pages mapped in ahead / kept behind a reader
constexpr std::uintptr_t kNoStep = UINTPTR_MAX;

// The logs mapped now. Pages are let go only inside a registered mapping, under the lock
// that its unmapping takes too: a reader left over from a closed log can never drop pages
// of memory that took its place.
struct Mapping {
    std::uintptr_t begin, end;
};
std::mutex g_mappingsMutex;
std::vector<Mapping> g_mappings;

std::uintptr_t pageDown(std::uintptr_t a)
{
    return a & ~(kPage - 1);
}
std::uintptr_t pageUp(std::uintptr_t a)
{
    return (a + kPage - 1) & ~(kPage - 1);
}

} // namespace

std::uintptr_t PagesPassed(const char *at)
{
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    const auto a = reinterpret_cast<std::uintptr_t>(at);
    const std::lock_guard lock(g_mappingsMutex);
    for (const Mapping &m : g_mappings) {
        if (a < m.begin || a >= m.end)
            continue;
        // Behind: whole pages from three steps back to one step back (each call covers the
        // stretch since the one before). Ahead: the next two steps in one go.
        const std::uintptr_t releaseEnd = a >= m.begin + kStep ? pageDown(a - kStep) : m.begin;
        const std::uintptr_t releaseBegin = std::max(m.begin, a >= 3 * kStep ? pageUp(a - 3 * kStep) : m.begin);
        if (releaseEnd > releaseBegin)
            madvise(reinterpret_cast<void *>(releaseBegin), releaseEnd - releaseBegin, MADV_DONTNEED);
        const std::uintptr_t aheadBegin = pageDown(a), aheadEnd = std::min(m.end, pageUp(a + 2 * kStep));
        if (aheadEnd > aheadBegin)
            madvise(reinterpret_cast<void *>(aheadBegin), aheadEnd - aheadBegin, MADV_POPULATE_READ);
        return a + kStep;
    }
#else
    (void)at;
#endif
    return kNoStep;
}

LogFile::LogFile() = default;

LogFile::LogFile(LogFile &&other) noexcept
    : m_file(std::move(other.m_file)), m_copy(std::move(other.m_copy)), m_text(other.m_text)
{
    other.m_text = {};
}

LogFile &LogFile::operator=(LogFile &&other) noexcept
{
    if (this != &other) {
        unmap();
        m_file = std::move(other.m_file);
        m_copy = std::move(other.m_copy);
        m_text = other.m_text;
        other.m_text = {};
    }
    return *this;
}

LogFile::~LogFile()
{
    unmap();
}

void LogFile::unmap()
{
    if (!m_file)
        return;
    {
        const std::lock_guard lock(g_mappingsMutex);
        const auto begin = reinterpret_cast<std::uintptr_t>(m_text.data());
        std::erase_if(g_mappings, [&](const Mapping &m) { return m.begin == begin; });
    }
    m_file.reset(); // unmaps
}

void LogFile::releasePages() const
{
#if defined(__linux__)
    const std::lock_guard lock(g_mappingsMutex);
    const auto begin = reinterpret_cast<std::uintptr_t>(m_text.data());
    for (const Mapping &m : g_mappings)
        if (m.begin == begin && pageDown(m.end) > m.begin)
            madvise(reinterpret_cast<void *>(m.begin), pageDown(m.end) - m.begin, MADV_DONTNEED);
#endif
}

std::optional<LogFile> LogFile::open(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    // Regular files only: a named pipe or a device in a run folder would block the read for
    // ever, so it counts as missing.
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    LogFile log;
    log.m_file = std::make_unique<QFile>(path);
    if (!log.m_file->open(QIODevice::ReadOnly))
        throw FileOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, log.m_file->errorString()));
    const qint64 size = log.m_file->size();
    if (size > 0) {
        if (uchar *mapped = log.m_file->map(0, size)) {
            log.m_text = std::string_view(reinterpret_cast<const char *>(mapped), static_cast<std::size_t>(size));
            const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
            const std::lock_guard lock(g_mappingsMutex);
            g_mappings.push_back({begin, begin + static_cast<std::uintptr_t>(size)});
        } else {
            log.m_copy = log.m_file->readAll();
            if (log.m_file->error() != QFileDevice::NoError)
                throw FileOpenError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, log.m_file->errorString()));
            log.m_text = std::string_view(log.m_copy.constData(), static_cast<std::size_t>(log.m_copy.size()));
        }
    }
    return log;
}

LogFile LogFile::fromBytes(const QByteArray &bytes)
{
    LogFile log;
    log.m_copy = bytes;
    log.m_text = std::string_view(log.m_copy.constData(), static_cast<std::size_t>(log.m_copy.size()));
    return log;
}

void LineReader::look()
{
    m_untilLook = kLinesPerLook;
    ParseWatch *watch = ParseWatch::current();
    if (watch)
        watch->addWalked(static_cast<std::uint64_t>(m_rest.data() - m_looked));
    m_looked = m_rest.data();
    if (watch)
        watch->check();
}

bool LineReader::next(std::string_view &line)
{
    // The end counts as a look, so the last lines' bytes are reported too.
    if (--m_untilLook == 0 || (m_rest.empty() && m_looked != m_rest.data()))
        look();
    if (m_rest.empty())
        return false;
    const char *begin = m_rest.data();
    if (reinterpret_cast<std::uintptr_t>(begin) >= m_nextStep)
        m_nextStep = PagesPassed(begin);
    const std::size_t n = m_rest.size();
    // Find the first CR or LF; LF is by far the most common end.
    const void *lf = m_noLineFeed ? nullptr : std::memchr(begin, '\n', n);
    if (!lf)
        m_noLineFeed = true;
    std::size_t end = lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - begin) : n;
    const void *cr = std::memchr(begin, '\r', end);
    if (cr)
        end = static_cast<std::size_t>(static_cast<const char *>(cr) - begin);
    line = std::string_view(begin, end);
    std::size_t skip = end;
    if (end < n) {
        if (begin[end] == '\r' && end + 1 < n && begin[end + 1] == '\n')
            skip += 2;
        else
            skip += 1;
    }
    m_rest.remove_prefix(skip);
    return true;
}

void PrefaultForReading(const void *begin, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_READ)
    const auto page = static_cast<std::uintptr_t>(4096);
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_READ); // a hint: errors are harmless
#else
    (void)begin;
    (void)bytes;
#endif
}

void PrefaultForWriting(void *begin, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(4096);
    const auto first = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(begin) + bytes) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

std::size_t countByte(std::string_view text, char c)
{
    // Counted in rounds of 255 blocks of 32 bytes into byte-wide counters, which cannot
    // overflow within a round: the compiler turns this into a few vector instructions per
    // block, ten times quicker than a count into a word-wide total.
    constexpr std::size_t kBlock = 32, kRound = 255 * kBlock;
    const char *p = text.data();
    std::size_t n = text.size(), total = 0;
    std::uintptr_t nextStep = PagesPassed(p);
    while (n >= kRound) {
        if (reinterpret_cast<std::uintptr_t>(p) >= nextStep)
            nextStep = PagesPassed(p);
        unsigned char counts[kBlock] = {};
        for (std::size_t i = 0; i < kRound; i += kBlock)
            for (std::size_t k = 0; k < kBlock; ++k)
                counts[k] = static_cast<unsigned char>(counts[k] + (p[i + k] == c));
        for (const unsigned char count : counts)
            total += count;
        p += kRound;
        n -= kRound;
    }
    for (std::size_t i = 0; i < n; ++i)
        total += p[i] == c;
    return total;
}

namespace {
// memchr in steps, so that the pages of a mapped log are looked after on the way.
bool containsByte(std::string_view text, char c)
{
    constexpr std::size_t kPiece = 64 * 1024;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, text.size() - at);
        if (at % kStep == 0)
            PagesPassed(text.data() + at);
        if (std::memchr(text.data() + at, c, n))
            return true;
    }
    return false;
}
} // namespace

std::size_t countLines(std::string_view text)
{
    if (text.empty())
        return 0;
    if (!containsByte(text, '\r')) // LF only: count the ends
        return countByte(text, '\n') + (text.back() != '\n');
    LineReader reader(text);
    std::string_view line;
    std::size_t n = 0;
    while (reader.next(line))
        ++n;
    return n;
}

std::size_t estimateLines(std::string_view text)
{
    // A count over the bytes rather than a search per line: the lines are short, and a call
    // per line cost more than the bytes.
    std::size_t n = countByte(text, '\n');
    if (n == 0 && !text.empty())
        n = countByte(text, '\r'); // old Mac line ends, or one line
    return n + 1;
}

} // namespace runscope

namespace runscope {

std::size_t sampleCapacityFor(std::string_view text)
{
    constexpr std::size_t kShortestSampleLine = 12; // "HH:MM:SS.mmm" without a value
    return std::min(estimateLines(text), text.size() / kShortestSampleLine + 1);
}

} // namespace runscope
