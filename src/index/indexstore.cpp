/*
 * Keeps indexed runs in SQLite or PostgreSQL through Qt SQL. Each IndexStore opens its own
 * uniquely named connection, tunes it and migrates the schema in one transaction. Every later call
 * uses that connection, so a store belongs to the thread that made it. addSource writes a source's
 * runs, their detail rows and the source record in a single transaction, after deleting rows that
 * hold older content of the same source. Reads go through selectRows: on SQLite it steps the
 * statement directly; on PostgreSQL it writes the bound values into the SQL and reads a server
 * cursor in bounded pieces. find, findPages and trend build that SQL from a RunCondition and an
 * order, and hand rows to callbacks that may abandon the read.
 */
#include "indexstore.h"

#include "indexerror.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

namespace runscope::index {

namespace {

QString nextConnectionName()
{
    // Static and atomic, so stores made on different threads never share a Qt connection name.
    static std::atomic<int> counter{0};
    return QStringLiteral("runscope-index-%1").arg(counter.fetch_add(1));
}

// The statements of each schema version, in order; version N is reached by running the
// first N entries.
QStringList schemaSteps(int version)
{
    // 16 channels, each with min, max and mean columns. These columns are nullable, since a run
    // may lack a figure.
    if (version == 1) {
        QString runs = QStringLiteral(
            "CREATE TABLE runs ("
            "hash TEXT NOT NULL, run TEXT NOT NULL, source TEXT NOT NULL, file_set TEXT NOT NULL,"
            "start TEXT NOT NULL, seconds INTEGER NOT NULL, missing_percent INTEGER NOT NULL,"
            "jobs INTEGER NOT NULL, errors INTEGER NOT NULL, flush_air INTEGER NOT NULL,"
            "method TEXT NOT NULL, configuration TEXT NOT NULL, first_error TEXT NOT NULL, last_error TEXT NOT NULL");
        for (int ch = 0; ch < 16; ++ch)
            runs += QStringLiteral(", ch%1_min DOUBLE PRECISION, ch%1_max DOUBLE PRECISION, ch%1_mean DOUBLE PRECISION")
                        .arg(ch);
        // A run is keyed by its content hash and its member within that content, so the same
        // content added under another source replaces its rows instead of doubling them.
        runs += QStringLiteral(", PRIMARY KEY (hash, run))");
        return {
            runs,
            QStringLiteral("CREATE INDEX runs_start ON runs (start)"),
            QStringLiteral("CREATE INDEX runs_source ON runs (source, run)"),
            // The bulky texts apart, so that filters and trends scan narrow rows.
            QStringLiteral("CREATE TABLE run_details (detail_hash TEXT NOT NULL, detail_run TEXT NOT NULL,"
                           " error_texts TEXT NOT NULL, job_names TEXT NOT NULL, job_list TEXT NOT NULL,"
                           " channels TEXT NOT NULL, PRIMARY KEY (detail_hash, detail_run))"),
            QStringLiteral("CREATE TABLE sources (hash TEXT PRIMARY KEY, size BIGINT NOT NULL, source TEXT NOT NULL,"
                           " runs INTEGER NOT NULL, added TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE failures (source TEXT PRIMARY KEY, error TEXT NOT NULL, at TEXT NOT NULL)"),
        };
    }
    if (version == 2) {
        // Runs come out in the order find and trend list them without sorting the matches.
        return {
            QStringLiteral("CREATE INDEX runs_order ON runs (start, source, run)"),
            QStringLiteral("DROP INDEX runs_start"),
        };
    }
    if (version == 3) {
        // Pump A pressure over the run for the sparklines. Sources read before it existed
        // keep their runs and are read again when they are added again.
        return {
            QStringLiteral("ALTER TABLE run_details ADD COLUMN sparkline TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE sources ADD COLUMN record_version INTEGER NOT NULL DEFAULT 2"),
            // A run asked for by its folder ("run=LogFiles/Run7") is looked up, not searched for
            // among every run in start order.
            QStringLiteral("CREATE INDEX runs_run ON runs (run)"),
        };
    }
    // A version past the known steps has no statements.
    return {};
}

QJsonValue number(double v)
{
    // NaN is written as JSON null, which numberOf in the model reads back as NaN.
    return std::isnan(v) ? QJsonValue() : QJsonValue(v);
}

// Text columns are never NULL: an absent text is stored empty.
QVariant text(const QString &s)
{
    // A null QString is replaced by an empty one so that it never binds as SQL NULL into the NOT
    // NULL text columns.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QVariant nullable(double v)
{
    // A typed null double binds as SQL NULL for a missing figure.
    return std::isnan(v) ? QVariant(QMetaType::fromType<double>()) : QVariant(v);
}

QString channelsJson(const RunRecord &r)
{
    QJsonObject channels;
    for (int ch = 0; ch < 16; ++ch) {
        // Keys are channel numbers as text. Absent channels are left out, which channelStatistics
        // reads as a channel without figures. Each array is [caption, samples, min, max, mean,
        // first, last].
        const ChannelFigures &f = r.channels[static_cast<std::size_t>(ch)];
        if (!f.present)
            continue;
        channels.insert(QString::number(ch),
                        QJsonArray{f.caption, static_cast<qint64>(f.samples), number(f.min), number(f.max),
                                   number(f.mean), number(f.first), number(f.last)});
    }
    return QString::fromUtf8(QJsonDocument(channels).toJson(QJsonDocument::Compact));
}

QString jobListJson(const RunRecord &r)
{
    QJsonArray jobs;
    for (const JobEntry &j : r.jobList)
        jobs.append(QJsonArray{j.name, j.start, j.end});
    return QString::fromUtf8(QJsonDocument(jobs).toJson(QJsonDocument::Compact));
}

QString jobNames(const RunRecord &r)
{
    QStringList names;
    for (const JobEntry &j : r.jobList)
        if (!names.contains(j.name))
            names.append(j.name);
    return names.join(QLatin1Char('\n'));
}

QString nowText()
{
    // The current time as UTC ISO text, for the added and at columns.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

} // namespace

QString defaultIndexPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Falls back to a folder under the home folder when Qt reports no writable data location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Corvane/Runscope2/runindex.sqlite");
}

DatabaseAddress parseDatabaseAddress(const QString &text)
{
    DatabaseAddress a;
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        if (!url.isValid())
            throw IndexError(QStringLiteral("Not a database address: ") + text);
        a.kind = DatabaseAddress::Kind::Postgres;
        a.host = url.host();
        // The port is -1 when the URL names none; the constructor then leaves the driver's
        // default.
        a.port = url.port(-1);
        a.user = url.userName();
        a.password = url.password();
        // The path without its leading slash: "/runs" gives the database "runs".
        a.database = url.path().mid(1);
        const QUrlQuery query(url);
        // A host query item overrides the URL's host.
        if (query.hasQueryItem(QStringLiteral("host")))
            a.host = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
        if (a.database.isEmpty())
            throw IndexError(QStringLiteral("No database named in ") + text);
        return a;
    }
    // The 7-character "sqlite:" prefix is dropped. Any other text that is not a PostgreSQL URL is
    // taken as a file path, and an empty one becomes the default path.
    a.path = text.startsWith(QLatin1String("sqlite:")) ? text.mid(7) : text;
    if (a.path.isEmpty())
        a.path = defaultIndexPath();
    return a;
}

IndexStore::IndexStore(const DatabaseAddress &address) : m_address(address), m_connection(nextConnectionName())
{
    const bool postgres = address.kind == DatabaseAddress::Kind::Postgres;
    const QString driver = postgres ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw IndexError(QStringLiteral("The Qt SQL driver %1 is not installed").arg(driver));
    // Registered under this store's unique name; the destructor removes it again.
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_connection);
    if (postgres) {
        db.setHostName(address.host);
        if (address.port > 0)
            db.setPort(address.port);
        db.setUserName(address.user);
        db.setPassword(address.password);
        db.setDatabaseName(address.database);
        // A connection attempt gives up after 20 seconds instead of hanging the indexer.
        db.setConnectOptions(QStringLiteral("connect_timeout=20"));
    } else {
        const QFileInfo file(address.path);
        // mkpath also succeeds when the folder already exists.
        if (!QDir().mkpath(file.absolutePath()))
            throw IndexError(QStringLiteral("Cannot create the folder of ") + address.path);
        db.setDatabaseName(address.path);
        // Other indexers may hold the write lock for a moment: wait for it rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=60000"));
    }
    if (!db.open())
        throw IndexError(QStringLiteral("Cannot open the run index %1: %2")
                             .arg(postgres ? address.database : address.path, db.lastError().text()));
    if (postgres) {
        exec(QStringLiteral("SET client_min_messages TO WARNING")); // no notices on stderr
    } else {
        // Write-ahead logging lets readers keep reading while one writer writes; NORMAL sync is
        // the usual setting with it.
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Large finds read much of the file: mapped, it is read without a call per page.
        exec(QStringLiteral("PRAGMA mmap_size=1073741824"));
        exec(QStringLiteral("PRAGMA cache_size=-32768"));
    }
    migrate();
}

IndexStore::~IndexStore()
{
    // database(name, false) fetches the connection without opening it. The temporary handle is
    // gone before removeDatabase, so no copy of it is still in use.
    QSqlDatabase::database(m_connection, false).close();
    QSqlDatabase::removeDatabase(m_connection);
}

void IndexStore::exec(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Every failing statement becomes an IndexError carrying the driver's text.
    if (!q.exec(sql))
        throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
}

// SQLite takes the write lock at once, so two writers wait for each other instead of one
// failing when it would upgrade its read lock.
void IndexStore::begin()
{
    exec(m_address.kind == DatabaseAddress::Kind::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

bool IndexStore::connectionAlive()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The indexer uses this to tell a broken connection from a fault of the source: any failure of
    // this trivial statement counts as a broken connection.
    return q.exec(QStringLiteral("SELECT 1"));
}

void IndexStore::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void IndexStore::rollback()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // The result is ignored, because this runs from catch blocks and must not throw over the
    // exception being handled.
    q.exec(QStringLiteral("ROLLBACK"));
}

void IndexStore::migrate()
{
    // The whole migration is one transaction, so a failing step leaves the schema at its old
    // version.
    begin();
    try {
        // Indexers starting at once on one server take turns here.
        if (m_address.kind == DatabaseAddress::Kind::Postgres)
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(742100125)"));
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS index_schema (version INTEGER NOT NULL)"));
        QSqlQuery q(QSqlDatabase::database(m_connection, false));
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM index_schema")) || !q.next())
            throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
        // An empty table, as in a new database, counts as version 0, so every step runs.
        const int version = q.value(0).isNull() ? 0 : q.value(0).toInt();
        q.finish();
        // A schema newer than this code knows is refused rather than used.
        if (version > kSchemaVersion)
            throw IndexError(QStringLiteral("The run index was written by a newer Runscope (schema %1)").arg(version));
        // From version 1, steps 2 up to kSchemaVersion run, in order.
        for (int v = version + 1; v <= kSchemaVersion; ++v)
            for (const QString &sql : schemaSteps(v))
                exec(sql);
        if (version < kSchemaVersion) {
            // The table keeps a single row holding the current version.
            exec(QStringLiteral("DELETE FROM index_schema"));
            exec(QStringLiteral("INSERT INTO index_schema (version) VALUES (%1)").arg(kSchemaVersion));
        }
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

std::optional<int> IndexStore::indexedRuns(const QString &hash, long long size)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Rows written before record_version existed read as 2, so they count as indexed only while
    // kSchemaVersion is at most 2; otherwise their content is read again.
    q.prepare(QStringLiteral("SELECT runs FROM sources WHERE hash = ? AND size = ? AND record_version >= ?"));
    q.addBindValue(hash);
    q.addBindValue(size);
    q.addBindValue(kSchemaVersion);
    if (!q.exec())
        throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
    if (!q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

void IndexStore::addSource(const QString &source, Place place, const QString &hash, long long size,
                           const std::vector<RunRecord> &runs)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QStringList columns{QStringLiteral("hash"),
                        QStringLiteral("run"),
                        QStringLiteral("source"),
                        QStringLiteral("file_set"),
                        QStringLiteral("start"),
                        QStringLiteral("seconds"),
                        QStringLiteral("missing_percent"),
                        QStringLiteral("jobs"),
                        QStringLiteral("errors"),
                        QStringLiteral("flush_air"),
                        QStringLiteral("method"),
                        QStringLiteral("configuration"),
                        QStringLiteral("first_error"),
                        QStringLiteral("last_error")};
    // The column order must match the bind order below: 14 fixed columns, then min, max and mean
    // for each channel.
    for (int ch = 0; ch < 16; ++ch)
        for (const char *stat : {"min", "max", "mean"})
            columns.append(QStringLiteral("ch%1_%2").arg(ch).arg(QLatin1String(stat)));
    QStringList updates;
    // The key columns hash and run are skipped; every other column takes the new value on
    // conflict.
    for (const QString &c : columns.mid(2))
        updates.append(c + QStringLiteral(" = excluded.") + c);
    // One placeholder per column, 14 + 16 × 3 = 62 in all.
    const QString insert = QStringLiteral("INSERT INTO runs (%1) VALUES (%2) ON CONFLICT (hash, run) DO UPDATE SET %3")
                               .arg(columns.join(QLatin1Char(',')),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')),
                                    updates.join(QLatin1Char(',')));
    const QString insertDetails = QStringLiteral(
        "INSERT INTO run_details (detail_hash, detail_run, error_texts, job_names, job_list, channels, sparkline) "
        "VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT (detail_hash, detail_run) DO UPDATE SET "
        "error_texts = excluded.error_texts, job_names = excluded.job_names, job_list = excluded.job_list, "
        "channels = excluded.channels, sparkline = excluded.sparkline");

    auto run = [&](QSqlQuery &q) {
        if (!q.exec())
            throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
    };
    // A source's deletions and inserts commit or roll back together, which lets the indexer write
    // a source again after a lost connection without doubling its runs.
    begin();
    try {
        // An archive is replaced as a whole: every run of the same source with other content goes,
        // with its details and its source record. A run missing from the new content therefore
        // disappears.
        if (place == Place::Archive) {
            // Its runs and the record that it was indexed, so that content is indexed anew when it returns.
            for (const char *sql :
                 {"DELETE FROM sources WHERE hash IN (SELECT hash FROM runs WHERE source = ? AND hash <> ?)",
                  "DELETE FROM run_details WHERE (detail_hash, detail_run) IN "
                  "(SELECT hash, run FROM runs WHERE source = ? AND hash <> ?)",
                  "DELETE FROM runs WHERE source = ? AND hash <> ?"}) {
                QSqlQuery stale(db);
                stale.prepare(QLatin1String(sql));
                stale.addBindValue(text(source));
                stale.addBindValue(text(hash));
                run(stale);
            }
        }
        for (const RunRecord &r : runs) {
            // A folder source holds many runs, so only the same run's older content is replaced,
            // leaving the source's other runs in place.
            if (place == Place::RunFolder) {
                for (const char *sql : {"DELETE FROM sources WHERE hash IN (SELECT hash FROM runs WHERE source = ? AND "
                                        "run = ? AND hash <> ?)",
                                        "DELETE FROM run_details WHERE (detail_hash, detail_run) IN "
                                        "(SELECT hash, run FROM runs WHERE source = ? AND run = ? AND hash <> ?)",
                                        "DELETE FROM runs WHERE source = ? AND run = ? AND hash <> ?"}) {
                    QSqlQuery stale(db);
                    stale.prepare(QLatin1String(sql));
                    stale.addBindValue(text(source));
                    stale.addBindValue(text(r.run));
                    stale.addBindValue(text(hash));
                    run(stale);
                }
            }
            QSqlQuery q(db);
            q.prepare(insert);
            // The bind order follows the columns; jobs is the length of the job list.
            for (const QVariant &v :
                 {text(hash), text(r.run), text(source), text(r.fileSet), text(r.start), QVariant(r.seconds),
                  QVariant(r.missingPercent), QVariant(static_cast<int>(r.jobList.size())), QVariant(r.errors),
                  QVariant(r.flushAir), text(r.method), text(r.configuration), text(r.firstErrorTime),
                  text(r.lastErrorTime)})
                q.addBindValue(v);
            // One min, max and mean triple per channel, in array order. An absent channel binds
            // three NULLs.
            for (const ChannelFigures &f : r.channels) {
                const double nan = std::nan("");
                q.addBindValue(nullable(f.present ? f.min : nan));
                q.addBindValue(nullable(f.present ? f.max : nan));
                q.addBindValue(nullable(f.present ? f.mean : nan));
            }
            run(q);
            QSqlQuery d(db);
            d.prepare(insertDetails);
            for (const QVariant &v :
                 {text(hash), text(r.run), text(r.errorTexts.join(QLatin1Char('\n'))), text(jobNames(r)),
                  text(jobListJson(r)), text(channelsJson(r)), text(encodeSparkline(r.pressure))})
                d.addBindValue(v);
            run(d);
        }
        QSqlQuery s(db);
        s.prepare(QStringLiteral(
            "INSERT INTO sources (hash, size, source, runs, added, record_version) VALUES (?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (hash) DO UPDATE SET size = excluded.size, source = excluded.source, "
            "runs = excluded.runs, added = excluded.added, record_version = excluded.record_version"));
        s.addBindValue(hash);
        s.addBindValue(size);
        s.addBindValue(source);
        s.addBindValue(static_cast<int>(runs.size()));
        s.addBindValue(nowText());
        // Marks the record as written with the current layout, so indexedRuns accepts it next
        // time.
        s.addBindValue(kSchemaVersion);
        run(s);
        QSqlQuery f(db);
        // A successful write clears any failure recorded earlier for the source.
        f.prepare(QStringLiteral("DELETE FROM failures WHERE source = ?"));
        f.addBindValue(source);
        run(f);
        commit();
    } catch (...) {
        rollback();
        throw;
    }
}

void IndexStore::recordFailure(const QString &source, const QString &error)
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Only the latest error for each source is kept, with its time.
    q.prepare(QStringLiteral("INSERT INTO failures (source, error, at) VALUES (?, ?, ?) "
                             "ON CONFLICT (source) DO UPDATE SET error = excluded.error, at = excluded.at"));
    q.addBindValue(source);
    q.addBindValue(error);
    q.addBindValue(nowText());
    if (!q.exec())
        throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
}

namespace {

QString whereClause(const RunCondition &condition)
{
    // condition.sql is inserted as it is; its ? placeholders are bound from condition.values.
    return condition.sql.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.sql;
}

QString orderClause(const RunOrder &order)
{
    const bool down = order.descending;
    // Ties are broken by start, source and run, the columns of the runs_order index.
    const QString ties = QStringLiteral("start, source, run");
    switch (order.key) {
    case RunOrderKey::Start:
        // Backwards along the index, fully reversed.
        return down ? QStringLiteral("start DESC, source DESC, run DESC") : ties;
    case RunOrderKey::Source:
        // Descending by source and run keeps start ascending within the same source and run.
        return down ? QStringLiteral("source DESC, run DESC, start") : QStringLiteral("source, run, start");
    case RunOrderKey::PressureMax:
        // NULLS placed explicitly: SQLite and PostgreSQL place them differently by default.
        return (down ? QStringLiteral("ch0_max DESC NULLS LAST, ") : QStringLiteral("ch0_max NULLS FIRST, ")) + ties;
    case RunOrderKey::Duration:
    case RunOrderKey::Run:
    case RunOrderKey::Errors:
    case RunOrderKey::Jobs:
        break;
    }
    // The remaining keys sort by one column, then by the ties; any key other than these falls to
    // jobs.
    const char *column = order.key == RunOrderKey::Duration ? "seconds"
                         : order.key == RunOrderKey::Run    ? "run"
                         : order.key == RunOrderKey::Errors ? "errors"
                                                            : "jobs";
    return QLatin1String(column) + (down ? QStringLiteral(" DESC, ") : QStringLiteral(", ")) + ties;
}

// Column positions follow kFoundColumns.
FoundRun foundRunOf(const QSqlQuery &q)
{
    FoundRun r;
    r.source = q.value(0).toString();
    r.run = q.value(1).toString();
    r.fileSet = q.value(2).toString();
    r.start = q.value(3).toString();
    r.seconds = q.value(4).toInt();
    r.missingPercent = q.value(5).toInt();
    r.jobs = q.value(6).toInt();
    r.errors = q.value(7).toInt();
    r.flushAir = q.value(8).toInt();
    r.method = q.value(9).toString();
    r.channels = q.value(10).toString();
    r.sparkline = q.value(11).toString();
    return r;
}

// An inner join: a run without a detail row is not found.
const QString kFoundColumns =
    QStringLiteral("SELECT source, run, file_set, start, seconds, missing_percent, jobs, errors, "
                   "flush_air, method, channels, sparkline FROM runs JOIN run_details "
                   "ON detail_hash = runs.hash AND detail_run = runs.run");

// Rows a cursor hands over at a time: few enough to hold, enough to keep round trips rare.
constexpr int kCursorRows = 2000;

} // namespace

void IndexStore::selectRows(const QString &sql, const std::vector<QVariant> &values, int fetch, bool allRows,
                            const std::function<bool(const QSqlQuery &)> &row)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    auto failed = [](const QSqlQuery &q) { return IndexError(QStringLiteral("Run index: ") + q.lastError().text()); };
    if (m_address.kind == DatabaseAddress::Kind::Sqlite) {
        // Forward-only, Qt's SQLite driver steps the statement as rows are asked for.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw failed(q);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw failed(q);
        while (q.next())
            if (!row(q))
                return;
        return;
    }
    // Qt's PostgreSQL driver reads a whole result (or a row at a time, slowly): a cursor
    // hands the rows over in bounded pieces instead. A cursor cannot be prepared with
    // parameters, so the values go in as literals quoted by the driver itself.
    QString text;
    // Each ? is replaced in turn by the next value, quoted by the driver. Surplus values are
    // ignored; too few values raise an error.
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?')) {
            text += c;
            continue;
        }
        if (next >= values.size())
            throw IndexError(QStringLiteral("Run index: a value is missing"));
        // A field typed from the value lets formatValue quote and escape it according to its type.
        QSqlField field(QString(), values[next].metaType());
        field.setValue(values[next++]);
        text += db.driver()->formatValue(field);
    }
    // A cursor declared without hold lives only inside a transaction, so the whole read runs in
    // one read-only transaction.
    exec(QStringLiteral("BEGIN READ ONLY"));
    try {
        // A cursor is planned for its first rows by default; one read to its end is planned
        // as the whole result (a join of many runs then hashes rather than looks up each).
        if (allRows)
            exec(QStringLiteral("SET LOCAL cursor_tuple_fraction = 1.0"));
        exec(QStringLiteral("DECLARE found_rows NO SCROLL CURSOR FOR ") + text);
        // A fetch size below 1 is taken as 1.
        const QString more = QStringLiteral("FETCH FORWARD %1 FROM found_rows").arg(std::max(1, fetch));
        for (bool going = true; going;) {
            QSqlQuery q(db);
            if (!q.exec(more))
                throw failed(q);
            int rows = 0;
            while (going && q.next()) {
                ++rows;
                going = row(q);
            }
            // A piece with fewer rows than asked for means the cursor is used up: asking for 2000
            // rows and getting 1500 ends the loop.
            going = going && rows == std::max(1, fetch); // a short piece was the last
        }
        // Committing also closes the cursor, including after the callback stopped early.
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // Reached on a database error or an exception from the row callback.
        rollback();
        throw;
    }
}

std::vector<FoundRun> IndexStore::find(const RunCondition &condition)
{
    std::vector<FoundRun> found;
    // Collects every match, in the order a default RunOrder gives.
    find(condition, [&](const FoundRun &r) { found.push_back(r); });
    return found;
}

void IndexStore::find(const RunCondition &condition, const std::function<void(const FoundRun &)> &each,
                      const std::function<bool()> &abandoned)
{
    // allRows is true because the whole result is read, so PostgreSQL plans for all rows.
    selectRows(kFoundColumns + whereClause(condition) + QStringLiteral(" ORDER BY ") + orderClause({}),
               condition.values, kCursorRows, true, [&](const QSqlQuery &q) {
                   if (abandoned && abandoned())
                       return false;
                   each(foundRunOf(q));
                   return true;
               });
}

void IndexStore::findPages(const RunCondition &condition, const RunOrder &order, int firstPage, int pageSize,
                           const std::function<void(std::vector<FoundRun> &&page)> &each,
                           const std::function<bool()> &abandoned)
{
    // Page sizes below 1 become 1.
    firstPage = std::max(1, firstPage);
    pageSize = std::max(1, pageSize);
    std::vector<FoundRun> page;
    bool first = true;
    bool stopped = false;
    selectRows(kFoundColumns + whereClause(condition) + QStringLiteral(" ORDER BY ") + orderClause(order),
               condition.values, std::min(pageSize, kCursorRows), false, [&](const QSqlQuery &q) {
                   if (abandoned && abandoned()) {
                       stopped = true;
                       return false;
                   }
                   page.push_back(foundRunOf(q));
                   // The first page is smaller: with sizes 200 and 4000, pages hold 200 runs, then
                   // 4000 each.
                   if (static_cast<int>(page.size()) >= (first ? firstPage : pageSize)) {
                       first = false;
                       each(std::exchange(page, {}));
                   }
                   return true;
               });
    // After a full read, the remaining partial page goes out. An empty result still delivers one
    // empty page, so the caller gets its first page. An abandoned read delivers nothing more.
    if (!stopped && (first || !page.empty()))
        each(std::move(page));
}

std::vector<TrendPoint> IndexStore::trend(const QString &column, const RunCondition &condition,
                                          const std::function<bool()> &abandoned)
{
    RunCondition c = condition;
    // Runs with no figure in the column are left out. The column name is inserted into the SQL
    // text as given.
    c.sql = column + QStringLiteral(" IS NOT NULL") + (c.sql.isEmpty() ? QString() : QStringLiteral(" AND ") + c.sql);
    std::vector<TrendPoint> points;
    bool stopped = false;
    selectRows(QStringLiteral("SELECT start, run, %1, source FROM runs").arg(column) + whereClause(c) +
                   QStringLiteral(" ORDER BY ") + orderClause({}),
               c.values, kCursorRows, true, [&](const QSqlQuery &q) {
                   if (abandoned && abandoned()) {
                       stopped = true;
                       return false;
                   }
                   points.push_back(
                       {q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toString()});
                   return true;
               });
    // An abandoned trend returns nothing rather than part of a series.
    if (stopped)
        return {};
    return points;
}

IndexSummary IndexStore::summary()
{
    IndexSummary s;
    s.schemaVersion = kSchemaVersion;
    s.database =
        m_address.kind == DatabaseAddress::Kind::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    auto one = [&](const QString &sql) {
        if (!q.exec(sql) || !q.next())
            throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
        return q.value(0);
    };
    s.runs = one(QStringLiteral("SELECT COUNT(*) FROM runs")).toLongLong();
    s.sources = one(QStringLiteral("SELECT COUNT(*) FROM sources")).toLongLong();
    s.failed = one(QStringLiteral("SELECT COUNT(*) FROM failures")).toLongLong();
    // Start texts beginning with T are left out of the first and last start.
    s.firstStart = one(QStringLiteral("SELECT MIN(start) FROM runs WHERE start NOT LIKE 'T%'")).toString();
    s.lastStart = one(QStringLiteral("SELECT MAX(start) FROM runs WHERE start NOT LIKE 'T%'")).toString();
    return s;
}

std::vector<FailedSource> IndexStore::failures()
{
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    // Ordered by source so the listing is stable.
    if (!q.exec(QStringLiteral("SELECT source, error FROM failures ORDER BY source")))
        throw IndexError(QStringLiteral("Run index: ") + q.lastError().text());
    std::vector<FailedSource> failed;
    while (q.next())
        failed.push_back({q.value(0).toString(), q.value(1).toString()});
    return failed;
}

} // namespace runscope::index
