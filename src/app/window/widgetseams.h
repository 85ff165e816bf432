#pragma once
// The seams answered by a person: dialogs for every modal question, the desktop for opening
// documents.

#include "seams.h"

#include <QPointer>
#include <QWidget>

namespace runscope {

class WidgetPrompter : public Prompter {
public:
    explicit WidgetPrompter(QWidget *parent = nullptr) : m_parent(parent) {}
    void message(const QString &text) override;
    bool confirm(const QString &text) override;
    bool warnOkCancel(const QString &text) override;
    std::optional<QString> inputText(const QString &caption, const QString &prompt, const QString &value) override;
    std::optional<std::uint32_t> pickColor(std::uint32_t current) override;
    std::optional<QString> openFileName(const QString &title, const QString &filter) override;

    // Folder the open dialog starts in.
    QString initialFolder;

private:
    QPointer<QWidget> m_parent;
};

// Opens a file (or a web address) with the desktop's default application.
class DesktopOpener : public Opener {
public:
    int open(const QString &path) override;
};

} // namespace runscope
