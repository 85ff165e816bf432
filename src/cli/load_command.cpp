// runscope-cli load: a run folder loaded exactly as the graph window loads it, as JSON.
#include "commands.h"
#include "jsonwriter.h"

#include "logdata/loadhooks.h"
#include "logdata/rundata.h"
#include "logdata/runloader.h"
#include "logdata/textlines.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace runscope::cli {

namespace {

// Parsed command-line options; answer is the reply the hooks give to the loader's error prompt,
// which stays Ok unless "--on-error cancel" is given.
struct LoadOptions {
    QString folder;
    bool expert = false;
    bool summary = false;
    PromptAnswer answer = PromptAnswer::Ok;
};

// Each sample becomes a three-element array [seconds, millis, value], so a list of two samples
// gives [[s,m,v],[s,m,v]] and an empty list gives [].
void writeSamples(JsonWriter &json, const SampleList &list)
{
    json.beginArray();
    for (const SampleData &s : list) {
        json.beginArray();
        json.value(static_cast<long long>(s.seconds));
        json.value(static_cast<long long>(s.millis));
        json.value(s.value);
        json.endArray();
    }
    json.endArray();
}

// Keys are written in a fixed order: name, start, end, color, lane, then info as an array of
// strings (an empty info list gives []).
void writeActivity(JsonWriter &json, const TaskData &task)
{
    json.beginObject();
    json.key("name");
    json.value(task.name);
    json.key("start");
    json.value(static_cast<long long>(task.start));
    json.key("end");
    json.value(static_cast<long long>(task.end));
    json.key("color");
    json.value(static_cast<long long>(task.color));
    json.key("lane");
    json.value(static_cast<long long>(task.lane));
    json.key("info");
    json.beginArray();
    for (const QString &text : task.info)
        json.value(text);
    json.endArray();
    json.endObject();
}

// Keys are channel numbers written as strings, in ascending order because std::map is sorted. An
// entry outside 0..kChannelCount-1 is skipped, so a caption stored under -1 never appears.
void writeChannelMap(JsonWriter &json, const std::map<int, QString> &map)
{
    json.beginObject();
    for (const auto &[channel, text] : map) {
        if (channel < 0 || channel >= kChannelCount)
            continue; // the placeholder channel feeds nothing
        json.key(std::to_string(channel));
        json.value(text);
    }
    json.endObject();
}

// Writes one JSON object to stdout, followed by a newline. The run and hook fields are written
// even when loading threw, so a caller sees the partial state next to the error.
void writeResult(const RunData &run, const RecordingLoadHooks &hooks, const LoadOptions &options, const QString &error)
{
    JsonWriter json(stdout);
    json.beginObject();
    json.key("dataLoaded");
    json.value(run.dataLoaded);
    json.key("timeBase");
    json.value(static_cast<long long>(run.timeBase));
    json.key("totalSeconds");
    json.value(static_cast<long long>(run.totalSeconds));
    json.key("missingPercent");
    json.value(static_cast<long long>(run.missingPercent));
    json.key("yRangeLow");
    json.value(run.yRangeLow);
    json.key("yRangeHigh");
    json.value(run.yRangeHigh);
    json.key("hint");
    json.value(hooks.hint);
    json.key("textColor");
    json.value(static_cast<long long>(hooks.textColor));
    json.key("captions");
    writeChannelMap(json, hooks.captions);
    json.key("sources");
    writeChannelMap(json, hooks.sources);
    json.key("status");
    json.value(hooks.script.status);
    json.key("prompts");
    json.value(hooks.script.warnings);
    json.key("messages");
    json.value(hooks.script.messages);

    const bool loaded = run.dataLoaded;
    // With --summary only counts are written; otherwise the full samples and activities are
    // written.
    if (options.summary) {
        json.key("counts");
        if (loaded) {
            json.beginArray();
            for (int ch = 0; ch < kChannelCount; ++ch)
                json.value(static_cast<long long>(ch == chActivities ? 0 : run.samples(ch).size()));
            json.endArray();
        } else {
            // Without loaded data the key holds null rather than an array, so "not loaded" can be
            // told apart from "loaded but empty".
            json.null();
        }
        json.key("activityCount");
        json.value(static_cast<long long>(run.activities().size()));
    } else {
        json.key("series");
        if (loaded) {
            json.beginArray();
            for (int ch = 0; ch < kChannelCount; ++ch)
                writeSamples(json, run.samples(ch)); // an empty list for the activities' slot
            json.endArray();
        } else {
            json.null();
        }
        json.key("activities");
        json.beginArray();
        for (const TaskData &task : run.activities())
            writeActivity(json, task);
        json.endArray();
    }
    // The error key appears only when the loader threw.
    if (!error.isEmpty()) {
        json.key("error");
        json.value(error);
    }
    json.endObject();
    json.newline();
}

} // namespace

// Returns 2 through usageError for bad arguments. Otherwise it returns 0 even when loading failed,
// because that failure is reported inside the JSON.
int runLoadCommand(const QStringList &args)
{
    LoadOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("--expert")) {
            options.expert = true;
        } else if (arg == QLatin1String("--summary")) {
            options.summary = true;
        } else if (arg == QLatin1String("--on-error")) {
            // --on-error takes the next argument as its value; if the option is given twice, the
            // last value wins.
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--on-error needs ok or cancel"));
            const QString answer = args.at(++i);
            if (answer == QLatin1String("ok"))
                options.answer = PromptAnswer::Ok;
            else if (answer == QLatin1String("cancel"))
                options.answer = PromptAnswer::Cancel;
            else
                return usageError(QStringLiteral("--on-error needs ok or cancel, not '%1'").arg(answer));
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option %1").arg(arg));
        } else if (options.folder.isEmpty()) {
            options.folder = arg;
        } else {
            return usageError(QStringLiteral("load takes one folder"));
        }
    }
    if (options.folder.isEmpty())
        return usageError(
            QStringLiteral("usage: runscope-cli load FOLDER [--expert] [--on-error ok|cancel] [--summary]"));
    const QFileInfo info(options.folder);
    // Checked before loading, so a path that is not a folder exits with 2 instead of producing a
    // load result.
    if (!info.isDir())
        return usageError(QStringLiteral("'%1' is not a folder").arg(options.folder));

    RunData run;
    RecordingLoadHooks hooks(options.answer, options.expert);
    RunLoader loader(run, hooks);
    QString error;
    try {
        loader.LoadRun(QDir::cleanPath(info.absoluteFilePath()));
    } catch (const FileOpenError &e) {
        error = e.message();
    } catch (const std::exception &e) {
        error = QString::fromLocal8Bit(e.what());
    }
    writeResult(run, hooks, options, error);
    return 0;
}

} // namespace runscope::cli
