#pragma once
// Printing a window's picture: the print dialog (the platform's, or a scripted answer in
// tests) and one print job of one page per picture on the program's one printer object.
// The picture is stretched over the printable page, landscape when it is wider than tall.
// User-interface thread only.

#include <QImage>

#include <deque>
#include <memory>
#include <vector>

class QPrinter;
class QWidget;

namespace runscope {

class PrintService {
public:
    PrintService();
    virtual ~PrintService();
    PrintService(const PrintService &) = delete;
    PrintService &operator=(const PrintService &) = delete;

    // The platform's default printer object, kept between dialogs.
    QPrinter &printer() { return *m_printer; }

    // The print dialog with its options cleared; true when the user confirms.
    virtual bool ShowDialog(QWidget *parent);

    // One print job titled "Runscope" with one page: orientation from the picture's shape,
    // the picture stretched over the printable page. A failure while drawing leaves a
    // possibly empty page; the job is ended in every case.
    void PrintPicture(const QImage &picture);
    int jobsPrinted() const { return m_jobs; }

protected:
    // Before each job starts (its number counts from 1).
    virtual void JobStarting(int /*job*/) {}

private:
    std::unique_ptr<QPrinter> m_printer;
    int m_jobs = 0;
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
