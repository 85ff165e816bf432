#include "widgetseams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>

namespace runscope {

void WidgetPrompter::message(const QString &text)
{
    QMessageBox::information(m_parent, QApplication::applicationDisplayName(), text);
}

bool WidgetPrompter::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, QApplication::applicationDisplayName(), text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool WidgetPrompter::warnOkCancel(const QString &text)
{
    return QMessageBox::warning(m_parent, QApplication::applicationDisplayName(), text,
                                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> WidgetPrompter::inputText(const QString &caption, const QString &prompt, const QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<std::uint32_t> WidgetPrompter::pickColor(std::uint32_t current)
{
    const QColor start(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, m_parent);
    if (!c.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8)
           | (static_cast<std::uint32_t>(c.blue()) << 16);
}

std::optional<QString> WidgetPrompter::openFileName(const QString &title, const QString &filter)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, title, initialFolder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

int DesktopOpener::open(const QString &path)
{
    const QUrl url = path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path);
    return QDesktopServices::openUrl(url) ? 42 : 2;
}

} // namespace runscope
