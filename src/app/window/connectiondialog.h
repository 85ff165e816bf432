#pragma once
// "Remote Connection": host, port, user name and password of the support server. Shown
// when no password is stored, when connecting fails and on "Reconnect...". The password
// box is empty on every showing and emptied after use.

#include "app/remoteretrieval.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace runscope {

class TConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TConnectionDialog(QWidget *parent = nullptr);

    // Fills the boxes, shows the dialog modally; the four texts on OK, nothing on Cancel.
    std::optional<RemoteUi::ConnectionFields> edit(const RemoteUi::ConnectionFields &shown);

    QLineEdit *TxtHost = nullptr;
    QLineEdit *TxtPort = nullptr;
    QLineEdit *TxtUserName = nullptr;
    QLineEdit *TxtPassword = nullptr;
    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
};

} // namespace runscope
