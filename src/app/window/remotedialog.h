#pragma once
// "Open remote log files": the connection IDs of a remote root, the log archives of the
// chosen one (sortable by name and size) and the customer message of the selected archive.
// The state and the handlers are RemoteBrowse's; this window shows them and passes the
// user's actions on. While a handler reads from the server the dialog takes no input but
// Cancel (and Esc), which ends the read and closes the dialog as cancelled.

#include "app/remoteretrieval.h"

#include <QDialog>

#include <exception>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace runscope {

class TRemoteDialog : public QDialog {
    Q_OBJECT
public:
    enum Result { Cancel = 0, Open = 1, Retry = 2 };

    explicit TRemoteDialog(QWidget *parent = nullptr);

    // Shows `browse` modally; rethrows an error that escaped a handler.
    RemoteDialogResult showFor(RemoteBrowse &browse);

    QGroupBox *GroupBox = nullptr;
    QComboBox *CboCustomers = nullptr;
    QLabel *LogFilesLabel = nullptr;
    QTreeWidget *ListView = nullptr;
    QLabel *MessageLabel = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QPushButton *BtnOpen = nullptr;
    QPushButton *BtnReconnect = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The handlers (also driven by tests).
    void FormShow();
    void CboCustomersChange(const QString &text);
    void ListViewColumnClick(int column);
    void ListViewSelectionChanged();
    void ListViewDblClick();
    // A handler is reading from the server.
    bool busy() const { return m_busy; }
    // Cancel, Esc and the close button: while busy, the read is ended first.
    void reject() override;

private:
    template <typename F> void handle(F &&handler);
    void refresh();

    RemoteBrowse *m_browse = nullptr;
    bool m_refreshing = false;
    bool m_busy = false;
    std::exception_ptr m_error;
};

} // namespace runscope
