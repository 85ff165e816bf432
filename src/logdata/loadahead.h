#pragma once
// The run's logs opened before their turn, their parsing started on a second thread, so
// that one log is parsed while the loader applies another. At a log's turn the loader gets
// exactly what opening and parsing it then would give: the error opening it threw, nothing
// for a missing file, or the parsed log.

#include "logparsers.h"
#include "parseahead.h"
#include "parsewatch.h"
#include "runfiles.h"
#include "textlines.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace runscope {

class LoadAhead {
public:
    explicit LoadAhead(const RunFiles &files) : m_files(files) {}

    // Opens the file on this thread now and queues its parsing. Call before start().
    template <class Log> void add(const QString &path, std::function<Log(std::string_view)> parse)
    {
        auto entry = std::make_unique<Entry>();
        entry->path = path;
        entry->parsed.template emplace<Log>();
        ParseWatch *watch = ParseWatch::current();
        try {
            entry->file = m_files.open(path);
        } catch (...) {
            entry->openError = std::current_exception();
        }
        if (entry->file) {
            if (watch)
                watch->addOpened(entry->file->text().size());
            entry->job = m_jobs.size();
            // The job answers to the load's watch on whichever thread parses it.
            m_jobs.push_back([e = entry.get(), parse = std::move(parse), watch] {
                ParseWatchScope scope(watch);
                std::get<Log>(e->parsed) = parse(e->file->text());
                e->file->releasePages(); // read to its end: only the parsed log waits for its turn
            });
        }
        m_entries.push_back(std::move(entry));
    }
    // Starts parsing ahead.
    void start() { m_ahead = std::make_unique<ParseAhead>(std::move(m_jobs)); }
    // The load stopped: nothing more is parsed ahead.
    void cancel()
    {
        if (m_ahead)
            m_ahead->cancel();
    }

    // The log of `path` parsed as `Log`, if it was added and not yet taken.
    template <class Log> bool has(const QString &path) const { return find<Log>(path) != nullptr; }
    // At the log's turn: rethrows the error opening it threw; nothing when the file does not
    // exist; else the parsed log, waiting for it or parsing it here.
    template <class Log> std::optional<Log> take(const QString &path)
    {
        Entry *entry = find<Log>(path);
        entry->taken = true;
        if (entry->openError)
            std::rethrow_exception(entry->openError);
        if (!entry->file)
            return std::nullopt;
        m_ahead->finish(entry->job);
        entry->file.reset();
        return std::optional<Log>(std::move(std::get<Log>(entry->parsed)));
    }

private:
    using Parsed = std::variant<SeriesLog, PumpLog, AutosamplerLog, SampleGaps>;
    struct Entry {
        QString path;
        std::optional<LogFile> file;
        std::exception_ptr openError;
        std::size_t job = 0;
        Parsed parsed;
        bool taken = false;
    };
    template <class Log> Entry *find(const QString &path) const
    {
        for (const auto &e : m_entries)
            if (!e->taken && e->path == path && std::holds_alternative<Log>(e->parsed))
                return e.get();
        return nullptr;
    }

    const RunFiles &m_files;
    std::vector<std::unique_ptr<Entry>> m_entries; // jobs point into them: kept in place
    std::vector<std::function<void()>> m_jobs;
    std::unique_ptr<ParseAhead> m_ahead; // last: stopped and joined before the entries go
};

} // namespace runscope
