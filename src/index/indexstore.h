#pragma once
// The run index in a database through Qt SQL: SQLite (one file) or PostgreSQL (shared by a
// team), with the same schema and the same statements. The schema carries a version and is
// brought up to date when opened. A source's runs are written in one transaction, keyed by
// the content hash and the run folder, so indexers running at once never duplicate or lose
// a run and an interrupted one leaves no half-written source.
//
// A store is one connection and belongs to the thread that opened it; another thread opens
// its own with the same address.

#include "runfilter.h"
#include "runrecord.h"

#include <QString>

class QSqlQuery;

#include <functional>
#include <optional>
#include <vector>

namespace runscope::index {

struct DatabaseAddress {
    enum class Kind { Sqlite, Postgres } kind = Kind::Sqlite;
    QString path; // SQLite file
    QString host, user, password, database;
    int port = -1;
};

// "PATH", "sqlite:PATH", or "postgresql://[user[:password]@][host][:port]/database[?host=/socket/dir]".
// An empty text gives the user's own index file. Raises IndexError.
DatabaseAddress parseDatabaseAddress(const QString &text);
// The user's index: "runindex.sqlite" in the user's data folder for Runscope.
QString defaultIndexPath();

// A run as find lists it.
struct FoundRun {
    QString source, run, fileSet, start;
    int seconds = 0, missingPercent = -1, jobs = 0, errors = 0, flushAir = 0;
    QString method;
    QString channels;  // JSON object: slot -> [caption, samples, min, max, mean, first, last]
    QString sparkline; // Pump A pressure over the run (encodeSparkline); "" when not read
};

// The order of found runs: by a column of the "Find Runs..." table; ties in start order
// (then source and run folder). Runs without Pump A pressure come lowest by its maximum.
enum class RunOrderKey { Start, Duration, Run, Source, Errors, Jobs, PressureMax };
struct RunOrder {
    RunOrderKey key = RunOrderKey::Start;
    bool descending = false;
    bool operator==(const RunOrder &) const = default;
};

struct TrendPoint {
    QString start, run;
    double value = 0;
    QString source;
};

struct IndexSummary {
    long long runs = 0, sources = 0, failed = 0;
    QString firstStart, lastStart;
    int schemaVersion = 0;
    QString database; // "sqlite" or "postgresql"
};

struct FailedSource {
    QString source, error;
};

class IndexStore {
public:
    // Opens (creating an SQLite file and its folder when missing) and brings the schema up
    // to date. Raises IndexError.
    explicit IndexStore(const DatabaseAddress &address);
    ~IndexStore();
    IndexStore(const IndexStore &) = delete;
    IndexStore &operator=(const IndexStore &) = delete;

    // Also what a run's record holds: a source read for an older schema is read again.
    static constexpr int kSchemaVersion = 3;

    // The number of runs of a source already indexed with this content; nothing when it is not.
    std::optional<int> indexedRuns(const QString &hash, long long size);
    // Writes a source's runs in one transaction, replacing what was indexed before under the
    // same key, and forgets an earlier failure of it. What the same place held before with
    // other content goes: every run of the archive, or the run of the same run folder.
    enum class Place { Archive, RunFolder };
    void addSource(const QString &source, Place place, const QString &hash, long long size,
                   const std::vector<RunRecord> &runs);
    void recordFailure(const QString &source, const QString &error);
    // False when the database server no longer answers on this connection (a failed
    // statement then was the connection's fault, not the data's).
    bool connectionAlive();

    // Runs in start order (then source and run folder).
    std::vector<FoundRun> find(const RunCondition &condition);
    // The same, one run at a time as the database delivers it (large finds print as they go).
    // `abandoned`, asked before each run, ends the find early when it answers true.
    void find(const RunCondition &condition, const std::function<void(const FoundRun &)> &each,
              const std::function<bool()> &abandoned = {});
    // Runs in `order`, handed over in pages as the database delivers them: the first of at
    // most `firstPage` runs (the first rows come soon), the others of at most `pageSize`.
    // At least one page, empty when nothing matches. Neither driver holds more than a page:
    // PostgreSQL reads through a server-side cursor, SQLite steps its statement.
    void findPages(const RunCondition &condition, const RunOrder &order, int firstPage, int pageSize,
                   const std::function<void(std::vector<FoundRun> &&page)> &each,
                   const std::function<bool()> &abandoned = {});
    // One channel statistic per run in start order; runs without it are left out. Nothing
    // when `abandoned` answers true before the last run.
    std::vector<TrendPoint> trend(const QString &column, const RunCondition &condition,
                                  const std::function<bool()> &abandoned = {});
    IndexSummary summary();
    std::vector<FailedSource> failures();

private:
    void migrate();
    // Runs a SELECT, calling `row` for each row (false ends it early); on PostgreSQL in rows
    // of at most `fetch` rows through a cursor, planned for reading every row (`allRows`)
    // or for the first rows soon.
    void selectRows(const QString &sql, const std::vector<QVariant> &values, int fetch, bool allRows,
                    const std::function<bool(const QSqlQuery &)> &row);
    void exec(const QString &sql);
    void begin();
    void commit();
    void rollback();

    DatabaseAddress m_address;
    QString m_connection;
};

} // namespace runscope::index
