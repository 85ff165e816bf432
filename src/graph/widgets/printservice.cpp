#include "printservice.h"

#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QtGlobal>

namespace runscope {

PrintService::PrintService() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

PrintService::~PrintService() = default;

bool PrintService::ShowDialog(QWidget *parent)
{
    QPrintDialog dialog(m_printer.get(), parent);
    ConfigureDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void PrintService::ConfigureDialog(QPrintDialog &dialog)
{
    // Clearing every option would also take away printing to a file, on Linux the
    // dialog's "Print to File (PDF)" entry.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
}

void PrintService::ReplacePrinter()
{
    // A job that failed to begin leaves Qt's printer "active" for good: every later job and
    // every setting the dialog makes is refused. A fresh printer takes over the settings.
    const QPrinter &old = *m_printer;
    auto fresh = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (old.outputFormat() == QPrinter::NativeFormat && !old.printerName().isEmpty())
        fresh->setPrinterName(old.printerName());
    else
        fresh->setOutputFormat(QPrinter::PdfFormat);
    fresh->setOutputFileName(old.outputFileName());
    fresh->setPageLayout(old.pageLayout());
    fresh->setColorMode(old.colorMode());
    fresh->setCopyCount(old.copyCount());
    m_printer = std::move(fresh);
}

QString PrintService::JobFailureText() const
{
    const QPrinter &p = *m_printer;
    if (p.outputFormat() == QPrinter::PdfFormat) {
        if (p.outputFileName().isEmpty())
            return QStringLiteral("No printer is available. Choose \"Print to File (PDF)\" in the print dialog "
                                  "to print into a PDF file.");
        return QStringLiteral("The PDF file \"%1\" could not be written.")
            .arg(QDir::toNativeSeparators(p.outputFileName()));
    }
    if (p.printerName().isEmpty())
        return QStringLiteral("No printer is available. Choose \"Print to File (PDF)\" in the print dialog "
                              "to print into a PDF file.");
    return QStringLiteral("The printer \"%1\" could not start the print job.").arg(p.printerName());
}

bool PrintService::PrintPicture(const QImage &picture)
{
    QPrinter &p = *m_printer;
    p.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
    p.setDocName(QStringLiteral("Runscope"));
    p.setFromTo(0, 0);
    ++m_jobs;
    JobStarting(m_jobs);
    QPainter painter;
    if (!painter.begin(&p)) {
        // The printer refused the job: nothing was started, and the user must hear of it.
        const QString text = JobFailureText();
        ReplacePrinter();
        if (m_failureReport)
            m_failureReport(text);
        else
            qWarning("%s", qPrintable(text));
        return false;
    }
    try {
        // The painter works in printer pixels; the printable page is (0, 0) to the
        // device's width and height. The picture's aspect ratio is not kept.
        painter.drawImage(QRect(0, 0, p.width(), p.height()), picture);
    } catch (...) {
        // A page that could not be drawn stays as it is.
    }
    painter.end();
    return true;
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
