// runscope-cli report ticket: the ticket report of a run drawn as render draws it.
#include "commands.h"
#include "jsonwriter.h"
#include "renderoptions.h"
#include "runwindow.h"

#include "graph/canvas/drawingwait.h"
#include "graph/canvas/graphcanvas.h"
#include "report/annotationstore.h"
#include "report/canvasannotations.h"
#include "report/canvasticket.h"
#include "report/runidentity.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace runscope::cli {

int runTicketCommand(const QStringList &args)
{
    RenderOptions o;
    // The command takes no options of its own, so every option must be one of render's. Its extra
    // check requires --out because the report is written to a file.
    const QString error = parseRenderArgs(
        args, QStringLiteral("report ticket"), o,
        [](const QString &, const auto &) { return std::optional<QString>(); },
        [&o] { return o.out.isEmpty() ? QStringLiteral("report ticket needs --out FILE.html") : QString(); });
    if (!error.isEmpty())
        return usageError(error);

    ScriptedPorts ports; // OK to the load error prompt, No to confirmations
    ports.confirmByDefault = false;
    OffscreenRunWindow window(o, ports);
    window.SetWindowSetup([](GraphCanvas &c) { c.SetShowEventMarkers(true); }); // as the window shows it
    // One absolute, cleaned path is used to open the run, to find its saved annotations and to get
    // its run source, so all three see the same folder.
    const QString runFolder = QDir::cleanPath(QFileInfo(o.folder).absoluteFilePath());
    GraphCanvas *opened = nullptr;
    // Opening loads the run, and what loading throws comes through. It is printed and the command
    // exits with 1.
    try {
        opened = window.Open(runFolder);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-cli: %s\n", e.what());
        return 1;
    }
    // The questions the window asked the scripted ports, such as a load error prompt, are printed
    // on stderr before the result is judged.
    for (const QString &m : ports.asked)
        std::fprintf(stderr, "%s\n", m.toLocal8Bit().constData());
    // nullptr means the loader refused the run and the window closed again. Either that or
    // unloaded data ends the command with 1 and no further message.
    if (!opened || !opened->dataLoaded())
        return 1;
    GraphCanvas &canvas = *opened;
    // The labels and areas pinned on the run in the window are part of the picture and the report.
    const AnnotationStore::Loaded saved = AnnotationStore().load(identifyRunFolder(runFolder));
    if (!saved.problem.isEmpty())
        std::fprintf(stderr, "runscope-cli: %s\n", saved.problem.toLocal8Bit().constData());
    restorePinnedLabels(canvas, saved.labels);
    // Labels are restored and the first view requested before the pending request is carried out,
    // so the drawing that is waited for is of that view with the labels.
    ApplyFirstView(canvas, o);
    canvas.CarryOutPendingRequest();
    // If drawing does not finish in time, the exit code comes from drawingTimedOut.
    if (!WaitUntilDrawn(canvas))
        return drawingTimedOut();

    const RunSource run = runSourceOf(runFolder);
    const TicketSource source{run.source, run.run};
    // The input is read from the drawn canvas. The same figures then go into the HTML report and
    // into the summary printed below.
    const TicketInput input = ticketInputOf(canvas, canvas.host(), source);
    const TicketFigures figures = ticketFigures(input);
    const QString out = QFileInfo(o.out).absoluteFilePath();
    if (!saveTicketReport(out, buildTicketReport(input, figures))) {
        std::fprintf(stderr, "runscope-cli: cannot write '%s'\n", out.toLocal8Bit().constData());
        return 1;
    }

    // The summary on stdout is one JSON object: the report's path, per-channel min/max/mean, job
    // names, the error count and the labels. It is written only after the report was saved.
    JsonWriter json(stdout);
    json.beginObject();
    json.key("file");
    json.value(out);
    json.key("channels");
    json.beginArray();
    for (const ChannelFigures &f : figures.channels) {
        json.beginObject();
        json.key("channel");
        json.value(f.channel);
        // A missing figure is written as null instead of being left out, so every channel object
        // has all three keys.
        for (const auto &[name, v] : {std::pair{"min", f.minimum}, {"max", f.maximum}, {"mean", f.mean}}) {
            json.key(name);
            if (v)
                json.value(*v);
            else
                json.null();
        }
        json.endObject();
    }
    json.endArray();
    json.key("jobs");
    json.beginArray();
    for (const TaskData *task : figures.jobs)
        json.value(task->name);
    json.endArray();
    json.key("errors");
    // Only the number of errors is printed; their text stays in the report.
    json.value(static_cast<long long>(figures.errors.size()));
    json.key("labels");
    json.beginArray();
    for (const TicketLabel &label : input.labels) {
        json.beginObject();
        json.key("channel");
        json.value(label.channel);
        json.key("seconds");
        json.value(label.seconds);
        json.key("value");
        json.value(label.value);
        json.key("text");
        json.value(label.text);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.newline();
    return 0;
}

} // namespace runscope::cli
