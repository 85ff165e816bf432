/*
 * Builds a fixed-size modal dialog with a black banner holding a coloured logo, then four labels
 * and an OK button. Clicking the link label opens the maker's web page through the injected
 * Opener, and a failure is reported through UserPorts. The constructor gives Version and Mode no
 * text.
 */
#include "aboutbox.h"

#include "logdata/seams.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace runscope {

QString TAboutBox::MakerAddress()
{
    return QStringLiteral("https://www.corvane.com/");
}

TAboutBox::TAboutBox(Opener &opener, UserPorts &ports, QWidget *parent)
    : QDialog(parent), m_opener(opener), m_ports(ports)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Runscope"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *banner = new QFrame(this);
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(pal);
    auto *bannerLayout = new QVBoxLayout(banner);
    auto *logo =
        new QLabel(QStringLiteral("<span style='font-size:20pt; font-weight:bold; color:#e03030'>~</span>"
                                  "<span style='font-size:20pt; font-weight:bold; color:white'>Runscope</span>"),
                   banner);
    bannerLayout->addWidget(logo);
    layout->addWidget(banner);

    ProductName = new QLabel(QStringLiteral("Runscope"), this);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    MakerLink =
        new QLabel(QStringLiteral("<a href='#' style='color:blue; text-decoration:underline'>Corvane</a>"), this);
    MakerLink->setObjectName(QStringLiteral("MakerLink"));
    MakerLink->setCursor(Qt::PointingHandCursor);
    // The link's href is a placeholder; the click ignores it and opens MakerAddress().
    connect(MakerLink, &QLabel::linkActivated, this, [this] { MakerLinkClick(); });
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    Mode = new QLabel(this);
    Mode->setObjectName(QStringLiteral("Mode"));
    layout->addWidget(ProductName);
    layout->addWidget(MakerLink);
    layout->addWidget(Version);
    layout->addWidget(Mode);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it and it
    // grows to fit longer label text.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TAboutBox::MakerLinkClick()
{
    // A result of 32 or less from the opener counts as failure and is reported to the user;
    // anything higher is taken as success.
    if (m_opener.open(MakerAddress()) <= 32)
        m_ports.message(QStringLiteral("Unable to start web client."));
}

} // namespace runscope
