// The output commands of the active window and of all windows: Copy, Print..., Print All...,
// Save Picture As..., Export Visible Data... and Export Ticket Report..., with the folder the
// save dialogs remember; and Clear Annotations.
#include "mdiwindows.h"

#include "graph/output/savedfile.h"
#include "graph/output/visibledataexport.h"
#include "graph/widgets/compareform.h"
#include "graph/widgets/mdichild.h"
#include "graph/widgets/printservice.h"
#include "report/canvasticket.h"
#include "report/runidentity.h"

#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QStandardPaths>

namespace runscope {

void MdiWindows::CopyActive()
{
    // Without an active window that has a form, nothing happens.
    if (TBaseForm *w = form(activeWindow()))
        w->CopyToClipboard();
}

void MdiWindows::PrintActive()
{
    if (TBaseForm *w = form(activeWindow()))
        w->PrintWithDialog();
}

void MdiWindows::SavePictureActive()
{
    TBaseForm *w = form(activeWindow());
    if (!w)
        return;
    // The picture is taken before the save dialog opens.
    const QImage picture = w->CopyPicture();
    // The suggestion is the window caption made into a file name with png. The chosen name passes
    // through WithSuffix again before saving.
    const auto name = AskSaveFileName(QStringLiteral("Save Picture As"),
                                      WithSuffix(FileNameOfCaption(w->windowTitle()), QStringLiteral("png")),
                                      QStringLiteral("PNG pictures (*.png)"));
    if (!name)
        return;
    const QString problem = SavePicturePng(WithSuffix(*name, QStringLiteral("png")), picture);
    // A failed write is reported as a plain message, not as an error.
    if (!problem.isEmpty())
        m_ctx.ports.message(problem);
}

void MdiWindows::ExportVisibleDataActive()
{
    TMDIChild *w = ActiveGraphWindow();
    if (!w)
        return;
    GraphCanvas &canvas = w->canvas();
    std::vector<ExportChannel> shown;
    // Only sample channels that are shown go in, each with its caption from the canvas host, in
    // channel order.
    for (int ch = 0; ch < kChannelCount; ++ch)
        if (isSampleChannel(ch) && w->ChannelShown(ch))
            shown.push_back({ch, canvas.host().channelCaptionOf(ch)});
    const DataRect view = w->ViewRect();
    // Rows are limited to the view's span from left to right. The data is built before a name is
    // asked for, so a problem shows without a save dialog.
    const VisibleDataExport data = BuildVisibleDataCsv(canvas.run(), shown, view.left, view.right);
    if (!data.problem.isEmpty()) {
        m_ctx.ports.message(data.problem);
        return;
    }
    const auto name = AskSaveFileName(QStringLiteral("Export Visible Data"),
                                      WithSuffix(FileNameOfCaption(w->windowTitle()), QStringLiteral("csv")),
                                      QStringLiteral("CSV files (*.csv)"));
    if (!name)
        return;
    const QString problem = SaveBytes(WithSuffix(*name, QStringLiteral("csv")), data.csv);
    if (!problem.isEmpty())
        m_ctx.ports.message(problem);
}

void MdiWindows::ExportTicketReportActive()
{
    TMDIChild *w = ActiveGraphWindow();
    // No report for a window whose run has not loaded.
    if (!w || !w->dataLoaded())
        return;
    const auto name = AskSaveFileName(QStringLiteral("Export Ticket Report"),
                                      WithSuffix(FileNameOfCaption(w->windowTitle()), QStringLiteral("html")),
                                      QStringLiteral("HTML files (*.html)"));
    if (!name)
        return;
    const QString path = WithSuffix(*name, QStringLiteral("html"));
    GraphCanvas &canvas = w->canvas();
    const RunSource run = runSourceOf(canvas.run().runFolder);
    // The ticket input is gathered from the canvas before the redraw is requested.
    const TicketInput input = ticketInputOf(canvas, canvas.host(), TicketSource{run.source, run.run});
    // The background holds the flattened picture until this redraw.
    canvas.RequestRedraw(RedrawRequest::All());
    if (!saveTicketReport(path, buildTicketReport(input, ticketFigures(input))))
        m_ctx.ports.message(
            QStringLiteral("The ticket report could not be written to %1.").arg(QDir::toNativeSeparators(path)));
}

void MdiWindows::ClearAnnotationsActive()
{
    // annotations gives nullptr until the run has loaded, so a Clear before that does nothing.
    if (RunAnnotations *annotations = m_workspace->annotations(activeWindow()))
        annotations->Clear();
}

namespace {
// Settings key of the folder the last accepted save dialog chose.
constexpr auto kSaveFolderKey = "LastSaveFolder";
} // namespace

QString MdiWindows::SaveDialogFolder() const
{
    const QString last = m_settings.open()->value(QLatin1String(kSaveFolderKey)).toString();
    // A remembered folder that no longer exists is passed over; then Documents is used, or home
    // when the platform reports no Documents location.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

std::optional<QString> MdiWindows::AskSaveFileName(const QString &title, const QString &name, const QString &filter)
{
    // The folder and the suggested name go in joined as one path.
    const auto chosen = m_ctx.ports.saveFileName(title, QDir(SaveDialogFolder()).filePath(name), filter);
    // Only an accepted dialog moves the remembered folder to the chosen file's folder; a cancel
    // leaves it as it was.
    if (chosen)
        m_settings.open()->setValue(QLatin1String(kSaveFolderKey), QFileInfo(*chosen).absolutePath());
    return chosen;
}

void MdiWindows::PrintAll()
{
    // One print dialog serves all windows; cancelling it prints none.
    if (!hasChildren() || !printService().ShowDialog(m_area->window()))
        return;
    // A printer that refused one job refuses the next: one report is enough.
    for (const WindowId id : windowOrder())
        if (TBaseForm *w = form(id); w && !w->PrintPage())
            return;
}

} // namespace runscope
