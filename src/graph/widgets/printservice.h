#pragma once
// Printing a window's picture: the print dialog (the platform's, or a scripted answer in
// tests) and one print job of one page per picture on the program's one printer object.
// The picture is stretched over the printable page, landscape when it is wider than tall.
// User-interface thread only.

#include <QImage>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace runscope {

class PrintService {
public:
    PrintService();
    virtual ~PrintService();
    PrintService(const PrintService &) = delete;
    PrintService &operator=(const PrintService &) = delete;

    // The platform's default printer object, kept between dialogs (replaced, with its
    // settings, after a job that failed to start).
    QPrinter &printer() { return *m_printer; }

    // The print dialog; true when the user confirms.
    virtual bool ShowDialog(QWidget *parent);
    // The dialog offers the printers and printing into a PDF file ("Print to File (PDF)",
    // the only choice on a machine without a printer queue), without the page range,
    // selection, current page and collate boxes: a picture is always one page.
    static void ConfigureDialog(QPrintDialog &dialog);

    // One print job titled "Runscope" with one page: orientation from the picture's shape,
    // the picture stretched over the printable page. A failure while drawing leaves a
    // possibly empty page; the job is ended in every case. A job the printer refuses to
    // start is reported through the failure report; false then.
    bool PrintPicture(const QImage &picture);
    int jobsPrinted() const { return m_jobs; }

    // Who hears of a job that could not start (the frame's error box).
    void SetFailureReport(std::function<void(const QString &)> report) { m_failureReport = std::move(report); }
    // The text for a job the printer refused to start.
    QString JobFailureText() const;

protected:
    // Before each job starts (its number counts from 1).
    virtual void JobStarting(int /*job*/) {}

private:
    void ReplacePrinter();

    std::unique_ptr<QPrinter> m_printer;
    int m_jobs = 0;
    std::function<void(const QString &)> m_failureReport;
};

// Answers the dialog from a queue (an empty queue confirms) and prints to PDF files: job n
// goes to `pdfBase` + "-n.pdf". Records the questions and the files.
class ScriptedPrintService : public PrintService {
public:
    explicit ScriptedPrintService(QString pdfBase);
    bool ShowDialog(QWidget *parent) override;

    std::deque<bool> answers;
    int dialogs = 0;
    std::vector<QString> files; // one per job, in order

protected:
    void JobStarting(int job) override;

private:
    QString m_pdfBase;
};

} // namespace runscope
