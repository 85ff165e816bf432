#pragma once
// The common base of the graph window and the compare window.

#include <QWidget>

namespace runscope {

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual bool IsCompareWindow() const = 0;
    // The window's picture to the clipboard as a bitmap.
    virtual void CopyToClipboard() = 0;
    // The print dialog, then PrintPage when the user confirms.
    virtual void PrintWithDialog() = 0;
    // One print job of one page with the window's picture.
    virtual void PrintPage() = 0;
};

} // namespace runscope
