#pragma once
// The common base of the graph window and the compare window.

#include "eventguard.h"
#include "printservice.h"

#include <QImage>
#include <QWidget>

#include <memory>

namespace runscope {

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool IsCompareWindow() const = 0;
    // Where the window's failures are shown; nullptr: an error box of its own.
    virtual UserPorts *eventPorts() = 0;
    // The window's picture as "&Copy Graph" puts it on the clipboard (and
    // "Save Picture As..." saves it).
    virtual QImage CopyPicture() = 0;
    // The window's picture to the clipboard as a bitmap.
    virtual void CopyToClipboard() = 0;
    // The print dialog, then PrintPage when the user confirms.
    virtual void PrintWithDialog()
    {
        if (printService().ShowDialog(this))
            PrintPage();
    }
    // One print job of one page with the window's picture; false when the printer refused
    // to start it (the print service has reported why).
    virtual bool PrintPage() = 0;

    // The frame's print dialog and printer; a window on its own has one of its own.
    void SetPrintService(PrintService *service) { m_print = service; }
    PrintService &printService()
    {
        if (!m_print) {
            m_ownPrint = std::make_unique<PrintService>();
            m_print = m_ownPrint.get();
        }
        return *m_print;
    }

protected:
    // Every event, paint and close of the window runs under the guard of the actions.
    bool event(QEvent *e) override
    {
        return m_guard.run([&] { return QWidget::event(e); });
    }

private:
    EventGuard m_guard{*this, [this] { return eventPorts(); }};
    PrintService *m_print = nullptr;
    std::unique_ptr<PrintService> m_ownPrint;
};

} // namespace runscope
