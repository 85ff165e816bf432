#pragma once
// The user ports answered on the screen: the first status panel, the application's override
// cursor (this is its one owner), and dialogs for every modal question; the desktop for
// opening documents. User-interface thread only.

#include "logdata/seams.h"

#include <QPointer>
#include <QWidget>

class QLabel;

namespace runscope {

class WindowPorts : public UserPorts {
public:
    // `parent`: the dialogs' parent. `script`: when given, it answers the questions instead
    // of dialogs and hears every status text and busy change too (tests).
    explicit WindowPorts(QWidget *parent, UserPorts *script = nullptr) : m_parent(parent), m_script(script) {}
    ~WindowPorts() override;

    // The label that shows the status text; until it exists texts are only kept.
    void setStatusPanel(QLabel *panel) { m_panel = panel; }
    // Folder the open dialog starts in.
    void setInitialFolder(const QString &folder) { m_initialFolder = folder; }
    int busyDepth() const { return m_busyDepth; }

    void setStatusText(const QString &text) override;
    // The long hint of the item under the pointer shows in the status panel, as the status
    // texts do; an empty hint brings the last status text back.
    void showHint(const QString &hint);
    void beginBusy() override;
    void endBusy() override;
    void message(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text) override;
    bool warnOkCancel(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<std::uint32_t> pickColor(std::uint32_t current) override;
    std::optional<QString> openFileName(const QString &title, const QString &filter) override;
    std::optional<QString> saveFileName(const QString &title, const QString &suggested, const QString &filter) override;

private:
    QPointer<QWidget> m_parent;
    QPointer<QLabel> m_panel;
    UserPorts *m_script;
    QString m_initialFolder;
    QString m_statusText;
    int m_busyDepth = 0;
};

// The least width of a dialog whose title must show whole in the window manager's title bar.
int TitleFittingWidth(const QWidget &dialog, const QString &title);

// Opens a file (or a web address) with the desktop's default application. Where the
// desktop's launcher (xdg-open) runs it, it answers only once it has looked for a program:
// when it then fails, `ports` hears that no program could be started and where the file is.
class DesktopOpener : public Opener {
public:
    explicit DesktopOpener(UserPorts *ports = nullptr) : m_ports(ports) {}
    ~DesktopOpener() override;
    int open(const QString &path) override;

private:
    UserPorts *m_ports;
    QObject m_launches; // the running launchers
};

} // namespace runscope
