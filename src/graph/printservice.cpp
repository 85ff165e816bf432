#include "printservice.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace runscope {

PrintService::PrintService() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrintService::~PrintService() = default;

bool PrintService::ShowDialog(QWidget *parent)
{
    QPrintDialog dialog(m_printer.get(), parent);
    dialog.setOptions({});
    return dialog.exec() == QDialog::Accepted;
}

void PrintService::PrintPicture(const QImage &picture)
{
    QPrinter &p = *m_printer;
    p.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setDocName(QStringLiteral("Runscope"));
    p.setFromTo(0, 0);
    ++m_jobs;
    JobStarting(m_jobs);
    QPainter painter;
    if (!painter.begin(&p))
        return; // the printer refused the job: nothing was started
    try {
        // The painter works in printer pixels; the printable page is (0, 0) to the
        // device's width and height. The picture's aspect ratio is not kept.
        painter.drawImage(QRect(0, 0, p.width(), p.height()), picture);
    } catch (...) {
        // A page that could not be drawn stays as it is.
    }
    painter.end();
}

ScriptedPrintService::ScriptedPrintService(QString pdfBase) : m_pdfBase(std::move(pdfBase)) {}

bool ScriptedPrintService::ShowDialog(QWidget *)
{
    ++dialogs;
    printer().setOutputFormat(QPrinter::PdfFormat);
    if (answers.empty())
        return true;
    const bool ok = answers.front();
    answers.pop_front();
    return ok;
}

void ScriptedPrintService::JobStarting(int job)
{
    const QString file = m_pdfBase + QStringLiteral("-%1.pdf").arg(job);
    printer().setOutputFormat(QPrinter::PdfFormat);
    printer().setOutputFileName(file);
    files.push_back(file);
}

} // namespace runscope
