/*
 * Builds the "Find Runs" window and drives its searches of the run index. The filter bar, the
 * table's sort order and the trend's channel and statistic choices all end in ask, which builds
 * one request and hands it to m_queries. Pages and final answers come back as signals into
 * showAnswer, which fills the table and, once the answer is done, the trend. m_findAsked and
 * m_trendAsked record what the request under way is doing, so a newer request that replaces it can
 * carry its unfinished part along.
 */
#include "connectiondialog.h"

#include "remote/tcrypt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace runscope {

TConnectionDialog::TConnectionDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConnectionDialog"));
    setWindowTitle(QStringLiteral("Remote Connection"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    TxtHost = new QLineEdit(this);
    TxtHost->setObjectName(QStringLiteral("TxtHost"));
    TxtHost->setMinimumWidth(220);
    TxtPort = new QLineEdit(this);
    TxtPort->setObjectName(QStringLiteral("TxtPort"));
    TxtPort->setFixedWidth(60);
    TxtUserName = new QLineEdit(this);
    TxtUserName->setObjectName(QStringLiteral("TxtUserName"));
    TxtPassword = new QLineEdit(this);
    TxtPassword->setObjectName(QStringLiteral("TxtPassword"));
    TxtPassword->setEchoMode(QLineEdit::Password);
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Host:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 0, 1);
    grid->addWidget(TxtHost, 1, 0);
    grid->addWidget(TxtPort, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("User:"), this), 2, 0);
    grid->addWidget(TxtUserName, 3, 0);
    grid->addWidget(new QLabel(QStringLiteral("Password:"), this), 4, 0);
    grid->addWidget(TxtPassword, 5, 0);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addSpacing(8);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<RemoteUi::ConnectionFields> TConnectionDialog::edit(const RemoteUi::ConnectionFields &shown)
{
    TxtHost->setText(shown.host);
    TxtPort->setText(shown.port);
    TxtUserName->setText(shown.user);
    TxtPassword->clear(); // the stored password is never shown
    if (parentWidget()) {
        adjustSize();
        move(parentWidget()->window()->frameGeometry().center() - rect().center());
    }
    TxtPassword->setFocus();
    std::optional<RemoteUi::ConnectionFields> result;
    if (exec() == QDialog::Accepted) {
        QByteArray password = TxtPassword->text().toUtf8();
        result = RemoteUi::ConnectionFields{TxtHost->text(), TxtPort->text(), TxtUserName->text(), password};
        WipeBytes(password);
    }
    TxtPassword->clear();
    return result;
}

} // namespace runscope
