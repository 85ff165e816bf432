/*
 * Gathers everything a ticket report needs from a drawn canvas: the print-flattened picture as PNG
 * bytes, the whole seconds the view covers, the shown channels with their captions and colours,
 * every label with its channel, and the run's error entries and command log read from the run
 * folder. The canvas is only read; the files are read fresh on each call.
 */
#include "canvasticket.h"

#include "graph/canvas/drawingthread.h"
#include "graph/canvas/graphcanvas.h"
#include "graph/canvas/graphwindowhost.h"
#include "graph/render/viewparams.h"
#include "logdata/folderlookup.h"
#include "views/commandlogpage.h"
#include "views/textfile.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace runscope {

QString fileSetOfFolder(const QString &runFolder)
{
    // Checked in this order, so a folder holding both files counts as "new".
    if (!findFileIgnoringCase(runFolder, QStringLiteral("pressureALog.txt")).isEmpty())
        return QStringLiteral("new");
    if (!findFileIgnoringCase(runFolder, QStringLiteral("pressure_a.txt")).isEmpty())
        return QStringLiteral("older");
    return QStringLiteral("legacy");
}

TicketInput ticketInputOf(GraphCanvas &canvas, GraphWindowHost &host, const TicketSource &source)
{
    const RunData &run = canvas.run();
    TicketInput input;
    input.run = &run;
    input.source = source.source;
    input.runName = source.runName;
    input.runFolder = run.runFolder;
    input.fileSet = fileSetOfFolder(run.runFolder);

    // If encoding fails, picturePng stays empty and the report leaves the image out.
    const QImage picture = canvas.FlattenLayers(GraphCanvas::FlattenFor::Print);
    QBuffer png(&input.picturePng);
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");

    // The time range the picture shows, within the run.
    const ViewParams &view = canvas.drawnView();
    // A zero scale is taken as one second per pixel, which keeps the range finite.
    const double xScale = view.xScale == 0 ? 1.0 : view.xScale;
    const double right = view.xOffset + xScale * canvas.PanelSize().width();
    // Rounded inward and clamped to the run. With xOffset 10.4, xScale 2 and a width of 500, right
    // is 1010.4, so the range is 11 to 1010, or less when the run is shorter.
    input.firstSecond = std::max<std::int64_t>(0, std::int64_t(std::ceil(view.xOffset)));
    input.lastSecond = std::min<std::int64_t>(run.totalSeconds, std::int64_t(std::floor(right)));

    for (int c = 0; c < kChannelCount; ++c)
        if (canvas.ChannelShown(c))
            input.channels.push_back({c, host.channelCaptionOf(c), canvas.ChannelColor(c)});

    const LabelStore &labels = canvas.labels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const data_point_label &label = labels[i];
        // The channel stays -1 when no thread holds this exact label.
        TicketLabel entry{-1, label.seconds, label.value, label.text};
        for (int c = 0; c < kChannelCount && entry.channel < 0; ++c)
            if (const TDrawingThread *thread = canvas.DrawingThread(c); thread && thread->FindLabel(label) == &label)
                entry.channel = c;
        input.labels.push_back(entry);
    }

    input.errorEntries = readErrorEntries(run.runFolder, RunClockBase{run.timeBase, run.startDate});
    if (const QString log = commandLogPath(run.runFolder); !log.isEmpty())
        input.commandLog = readTextLines(log).value_or(QStringList{});
    return input;
}

} // namespace runscope
