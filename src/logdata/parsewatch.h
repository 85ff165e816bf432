#pragma once
// What the parsing of a load answers to while it walks its logs: a stop its owner may ask
// for at any time, and a count of the bytes walked for the owner's progress line. The
// loader installs the watch on its thread (ParseWatchScope) and hands it to the thread that
// parses ahead; the line reader looks at it every few thousand lines, so a stop is noticed
// within milliseconds even inside one large log. Without a watch nothing is looked at.

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <utility>

namespace runscope {

// Thrown out of a parser (and out of the loader) when its load was asked to stop. Not a
// std::exception: the parsers' handlers of malformed text must not take it for one.
struct LoadStopped {};

class ParseWatch {
public:
    // The stop to answer to; set by the thread that parses before any other starts.
    void setStop(std::stop_token stop) { m_stop = std::move(stop); }

    bool stopRequested() const { return m_stop.stop_requested(); }
    // Throws LoadStopped once a stop was asked for.
    void check() const
    {
        if (stopRequested())
            throw LoadStopped();
    }
    // Bytes of the run's logs walked so far, against the bytes of the logs opened so far.
    void addWalked(std::uint64_t bytes) { m_walked.fetch_add(bytes, std::memory_order_relaxed); }
    void addOpened(std::uint64_t bytes) { m_opened.fetch_add(bytes, std::memory_order_relaxed); }
    std::uint64_t walked() const { return m_walked.load(std::memory_order_relaxed); }
    std::uint64_t opened() const { return m_opened.load(std::memory_order_relaxed); }

    // The watch installed on this thread, if any.
    static ParseWatch *current();

private:
    friend class ParseWatchScope;
    std::stop_token m_stop;
    std::atomic<std::uint64_t> m_walked{0};
    std::atomic<std::uint64_t> m_opened{0};
};

// Installs a watch (nullptr: none) on this thread for the scope's lifetime.
class ParseWatchScope {
public:
    explicit ParseWatchScope(ParseWatch *watch);
    ~ParseWatchScope();
    ParseWatchScope(const ParseWatchScope &) = delete;
    ParseWatchScope &operator=(const ParseWatchScope &) = delete;

private:
    ParseWatch *m_previous;
};

} // namespace runscope
