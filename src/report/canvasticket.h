#pragma once
// The ticket report of what a graph window shows: its picture as it would be printed
// (labels included), its drawn view's time range, its shown channels and its labels with
// the channel each sits on. The window's "Export Ticket Report..." and runscope-cli report
// ticket both go through here. User-interface thread; the window must have drawn.

#include "ticketreport.h"

namespace runscope {

class GraphCanvas;
class GraphWindowHost;

struct TicketSource {
    QString source;  // the archive or folder the run came from
    QString runName; // the run as the tree lists it
};

// Gathers the input from the canvas (its run, picture, view, channels and labels) and reads
// the run's error logs and command log.
TicketInput ticketInputOf(GraphCanvas &canvas, GraphWindowHost &host, const TicketSource &source);

// "legacy", "new" or "older": the file set the run folder holds.
QString fileSetOfFolder(const QString &runFolder);

} // namespace runscope
