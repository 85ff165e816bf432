#pragma once
// "About Runscope": product name, maker link, version and mode.

#include <QDialog>

class QLabel;

namespace runscope {

class Opener;
class Prompter;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Opener &opener, Prompter &prompter, QWidget *parent = nullptr);

    QLabel *ProductName;
    QLabel *Version;
    QLabel *Mode;
    QLabel *MakerLink;

    // The maker's web page, opened by the link.
    static QString MakerAddress();
    void MakerLinkClick();

private:
    Opener &m_opener;
    Prompter &m_prompter;
};

} // namespace runscope
