#pragma once
// "About Runscope": product name, maker link, version and mode.

#include <QDialog>

class QLabel;

namespace runscope {

class Opener;
class UserPorts;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Opener &opener, UserPorts &ports, QWidget *parent = nullptr);

    QLabel *ProductName;
    QLabel *Version;
    QLabel *Mode;
    QLabel *MakerLink;

    // The maker's web page, opened by the link.
    static QString MakerAddress();
    void MakerLinkClick();

private:
    Opener &m_opener;
    UserPorts &m_ports;
};

} // namespace runscope
