// runscope-cli index: the run index filled from folders and archives and searched, without
// a window. add, find, trend and stats over one SQLite file or a PostgreSQL database.
#include "commands.h"
#include "jsonwriter.h"
#include "storedchannels.h"

#include "index/indexer.h"
#include "index/indexerror.h"
#include "index/indexstore.h"
#include "index/runfilter.h"
#include "index/sftparchiveserver.h"
#include "remote/passwordvault.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include <unistd.h>

namespace runscope::cli {

namespace {

using namespace runscope::index;

// The usage text that runIndexCommand passes to usageError when no subcommand is given or the
// subcommand is not one of add, find, trend or stats; the adjacent literals join into one string.
constexpr const char *kIndexUsage = "index add SOURCE... [--db URL] [--jobs N] | index find [FILTER...] [--db URL] "
                                    "[--json|--csv] | index trend CHANNEL STAT [FILTER...] [--db URL] | index stats "
                                    "[--db URL]";

// Filled by runIndexCommand from everything after the subcommand; options may stand anywhere, and
// the remaining words keep their order, so for trend the first two words are CHANNEL and STAT
// whatever options sit between them.
struct IndexOptions {
    QString db;
    // Zero means --jobs was not given; runAdd then falls back to the hardware thread count.
    int jobs = 0;
    // Both flags may be set at once; runFind tests json first, so --json wins over --csv.
    bool json = false, csv = false;
    QStringList words; // everything that is no option
};

// A terminal gets one progress line, rewritten after each source.
AddProgress progressLine()
{
    // When stderr is redirected, the callback stays empty, so a log file does not fill with
    // carriage-return progress lines.
    if (!isatty(fileno(stderr)))
        return {};
    return [](int done, int total, const QString &source) {
        // "\r" returns to the start of the line and ESC[K clears the rest, so a shorter source
        // name leaves none of the previous one behind, e.g. "[3/10] runs/b" replaces "[2/10]
        // runs/longer-a".
        std::fprintf(stderr, "\r\033[K[%d/%d] %s", done, total, source.toLocal8Bit().constData());
        // Only the last source ends the line, so the final count stays visible and later output
        // starts on a fresh line.
        if (done == total)
            std::fputc('\n', stderr);
        std::fflush(stderr);
    };
}

int runAdd(const IndexOptions &o)
{
    if (o.words.isEmpty())
        return usageError(QStringLiteral("index add needs a source"));
    // hardware_concurrency may report 0 when unknown; the max keeps at least one job.
    const int jobs = o.jobs > 0 ? o.jobs : std::max(1u, std::thread::hardware_concurrency());
    // The support server through the stored connection, connected on first use.
    std::unique_ptr<PasswordVault> vault;
    std::unique_ptr<SftpArchiveServer> server;
    // The remote connection is set up only when some source starts with "remote:"; otherwise
    // server stays null and addToIndex gets a null server.
    if (std::any_of(o.words.begin(), o.words.end(),
                    [](const QString &w) { return w.startsWith(QLatin1String("remote:")); })) {
        SettingsStore settings;
        RemoteConfig config = RemoteConfig::Load(*settings.open());
        ConnectionOverrides overrides;
        // A set RUNSCOPE_PASSWORD overrides the stored password, even when it is set to an empty
        // value.
        if (qEnvironmentVariableIsSet("RUNSCOPE_PASSWORD"))
            overrides.password = qgetenv("RUNSCOPE_PASSWORD");
        vault = SystemPasswordVault();
        // stdout carries the JSON answer; notices go to stderr.
        server = std::make_unique<SftpArchiveServer>(settings, vault.get(), overrides, config, [](const QString &t) {
            std::fprintf(stderr, "%s\n", t.toLocal8Bit().constData());
        });
    }
    // Sources that fail do not change the exit code: they are listed under "failed" with their
    // error, and the command still returns 0, e.g.
    // {"added":3,"skipped":1,"failed":[{"source":"x","error":"..."}]}.
    const AddOutcome outcome =
        addToIndex(parseDatabaseAddress(o.db), o.words, jobs, progressLine(), RemoteAccess{server.get(), {}});
    JsonWriter json(stdout);
    json.beginObject();
    json.key("added");
    json.value(outcome.added);
    json.key("skipped");
    json.value(outcome.skipped);
    json.key("failed");
    json.beginArray();
    for (const FailedSource &f : outcome.failed) {
        json.beginObject();
        json.key("source");
        json.value(f.source);
        json.key("error");
        json.value(f.error);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.newline();
    return 0;
}

// Anything that is not a JSON number, including an element missing from a short array, is written
// as null.
void writeStoredNumber(JsonWriter &json, const QJsonValue &v)
{
    if (v.isDouble())
        json.value(v.toDouble());
    else
        json.null();
}

// The members after "channels", closing the run.
void writeRunCounts(JsonWriter &json, const FoundRun &r)
{
    json.key("jobs");
    json.value(r.jobs);
    json.key("errors");
    json.value(r.errors);
    json.key("flushAir");
    json.value(r.flushAir);
    json.endObject();
}

void writeRun(JsonWriter &json, const FoundRun &r)
{
    json.beginObject();
    json.key("source");
    json.value(r.source);
    json.key("run");
    json.value(r.run);
    json.key("fileSet");
    json.value(r.fileSet);
    json.key("start");
    json.value(r.start);
    json.key("seconds");
    json.value(r.seconds);
    json.key("missingPercent");
    json.value(r.missingPercent);
    json.key("channels");
    const QByteArray stored = r.channels.toUtf8();
    // When writeStoredChannels wrote the channels value, the run is closed at once and the parsing
    // fallback below is skipped.
    if (writeStoredChannels(json, std::string_view(stored.constData(), static_cast<std::size_t>(stored.size())))) {
        writeRunCounts(json, r);
        return;
    }
    json.beginObject();
    // Stored as slot -> [caption, samples, min, max, mean, first, last], slots in order.
    const QJsonObject channels = QJsonDocument::fromJson(r.channels.toUtf8()).object();
    // Slots are visited by number so output keys run 0, 1, 2 … 15; iterating the QJsonObject would
    // give its sorted key order, putting "10" before "2".
    for (int ch = 0; ch < 16; ++ch) {
        const QJsonArray c = channels.value(QString::number(ch)).toArray();
        // Absent slots and empty entries are left out rather than written as empty objects.
        if (c.isEmpty())
            continue;
        json.key(std::to_string(ch));
        json.beginObject();
        json.key("caption");
        json.value(c.at(0).toString());
        json.key("samples");
        // The count is read as a double and truncated to an integer.
        json.value(static_cast<long long>(c.at(1).toDouble()));
        json.key("min");
        // Only min, max and mean are written on this path; the later stored entries are not.
        writeStoredNumber(json, c.at(2));
        json.key("max");
        writeStoredNumber(json, c.at(3));
        json.key("mean");
        writeStoredNumber(json, c.at(4));
        json.endObject();
    }
    json.endObject();
    writeRunCounts(json, r);
}

// A field is quoted only when it holds a comma, a double quote or a newline, and inner quotes are
// doubled: a"b,c becomes "a""b,c".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

int runFind(const IndexOptions &o)
{
    const RunCondition condition = parseFilters(o.words);
    IndexStore store(parseDatabaseAddress(o.db));
    // JSON mode streams each found run straight into one array instead of collecting the runs
    // first.
    if (o.json) {
        JsonWriter json(stdout);
        json.beginArray();
        store.find(condition, [&](const FoundRun &r) { writeRun(json, r); });
        json.endArray();
        json.newline();
        return 0;
    }
    if (o.csv)
        std::fputs("source,run,fileSet,start,seconds,missingPercent,jobs,errors,flushAir,method\n", stdout);
    store.find(condition, [&](const FoundRun &r) {
        QString line;
        if (o.csv) {
            line = QStringList{csvField(r.source),
                               csvField(r.run),
                               r.fileSet,
                               r.start,
                               QString::number(r.seconds),
                               QString::number(r.missingPercent),
                               QString::number(r.jobs),
                               QString::number(r.errors),
                               QString::number(r.flushAir),
                               csvField(r.method)}
                       .join(QLatin1Char(','));
        } else {
            // Tab-separated start, duration with " s", and source, plus the run only when it is
            // not empty, e.g. START, "42 s", SOURCE, RUN.
            line = r.start + QLatin1Char('\t') + QString::number(r.seconds) + QStringLiteral(" s\t") + r.source +
                   (r.run.isEmpty() ? QString() : QLatin1Char('\t') + r.run);
        }
        line += QLatin1Char('\n');
        std::fputs(line.toLocal8Bit().constData(), stdout);
    });
    return 0;
}

int runTrend(const IndexOptions &o)
{
    // Filters are optional, but the channel and the statistic must both be present.
    if (o.words.size() < 2)
        return usageError(QStringLiteral("index trend needs CHANNEL and STAT"));
    const int slot = channelSlot(o.words[0]);
    // An unknown channel throws IndexError, which runIndexCommand turns into a JSON error on
    // stdout.
    if (slot < 0)
        throw IndexError(QStringLiteral("Unknown channel: ") + o.words[0]);
    const QString column = statisticColumn(slot, o.words[1]);
    // The filters are every word after CHANNEL and STAT.
    const RunCondition condition = parseFilters(o.words.mid(2));
    IndexStore store(parseDatabaseAddress(o.db));
    JsonWriter json(stdout);
    json.beginArray();
    // Points are written in the order the store returns them.
    for (const TrendPoint &p : store.trend(column, condition)) {
        json.beginObject();
        json.key("start");
        json.value(p.start);
        json.key("run");
        json.value(p.run);
        json.key("value");
        json.value(p.value);
        json.endObject();
    }
    json.endArray();
    json.newline();
    return 0;
}

int runStats(const IndexOptions &o)
{
    // Opens the store named by --db, or the default address when --db was not given, and writes
    // its summary as one JSON object.
    IndexStore store(parseDatabaseAddress(o.db));
    const IndexSummary s = store.summary();
    JsonWriter json(stdout);
    json.beginObject();
    json.key("database");
    json.value(s.database);
    json.key("schemaVersion");
    json.value(s.schemaVersion);
    json.key("runs");
    json.value(s.runs);
    json.key("sources");
    json.value(s.sources);
    json.key("failed");
    json.value(s.failed);
    json.key("firstStart");
    json.value(s.firstStart);
    json.key("lastStart");
    json.value(s.lastStart);
    json.endObject();
    json.newline();
    return 0;
}

} // namespace

int runIndexCommand(const QStringList &args)
{
    if (args.isEmpty())
        return usageError(QLatin1String(kIndexUsage));
    const QString sub = args.first();
    IndexOptions o;
    // All options are parsed before the subcommand is looked at, so an option error is reported
    // even when the subcommand is unknown.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--db") || a == QLatin1String("--jobs")) {
            // --db and --jobs consume the next argument; a trailing one with nothing after it is a
            // usage error.
            if (i + 1 >= args.size())
                return usageError(a + QStringLiteral(" needs a value"));
            const QString v = args[++i];
            if (a == QLatin1String("--db")) {
                o.db = v;
            } else {
                bool ok = false;
                o.jobs = v.toInt(&ok);
                // Non-numbers, 0 and negative counts are rejected, e.g. "--jobs 0" or "--jobs x".
                if (!ok || o.jobs < 1)
                    return usageError(QStringLiteral("--jobs needs a number above 0"));
            }
        } else if (a == QLatin1String("--json")) {
            o.json = true;
        } else if (a == QLatin1String("--csv")) {
            o.csv = true;
        } else {
            // Any other argument, including an unrecognised "--something", becomes a word and is
            // later read as a source or filter.
            o.words.append(a);
        }
    }
    try {
        if (sub == QLatin1String("add"))
            return runAdd(o);
        if (sub == QLatin1String("find"))
            return runFind(o);
        if (sub == QLatin1String("trend"))
            return runTrend(o);
        if (sub == QLatin1String("stats"))
            return runStats(o);
    } catch (const IndexError &e) {
        return printError(e.message());
    } catch (const std::exception &e) {
        return printError(QString::fromLocal8Bit(e.what()));
    }
    // Reached only for an unknown subcommand, since each known one returns from its branch.
    return usageError(QLatin1String(kIndexUsage));
}

} // namespace runscope::cli
