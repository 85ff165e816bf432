#include "widgetseams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>

namespace runscope {

namespace {
const QString kDialogTitle = QStringLiteral("Runscope");
} // namespace

WindowPorts::~WindowPorts()
{
    // A cursor left on by a scope that never ended must not outlive the window.
    while (m_busyDepth > 0)
        endBusy();
}

void WindowPorts::setStatusText(const QString &text)
{
    m_statusText = text;
    if (m_script)
        m_script->setStatusText(text);
    if (m_panel) {
        m_panel->setText(text);
        m_panel->repaint(); // shows even while the caller keeps the thread busy
    }
}

void WindowPorts::showHint(const QString &hint)
{
    if (m_panel)
        m_panel->setText(hint.isEmpty() ? m_statusText : hint);
}

void WindowPorts::beginBusy()
{
    if (m_script)
        m_script->beginBusy();
    if (m_busyDepth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowPorts::endBusy()
{
    if (m_busyDepth == 0)
        return;
    if (m_script)
        m_script->endBusy();
    if (--m_busyDepth == 0)
        QGuiApplication::restoreOverrideCursor();
}

void WindowPorts::message(const QString &text)
{
    if (m_script)
        return m_script->message(text);
    QMessageBox::information(m_parent, kDialogTitle, text);
}

void WindowPorts::errorMessage(const QString &text)
{
    if (m_script)
        return m_script->errorMessage(text);
    QMessageBox::critical(m_parent, kDialogTitle, text);
}

bool WindowPorts::confirm(const QString &text)
{
    if (m_script)
        return m_script->confirm(text);
    return QMessageBox::question(m_parent, kDialogTitle, text,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool WindowPorts::warnOkCancel(const QString &text)
{
    if (m_script)
        return m_script->warnOkCancel(text);
    return QMessageBox::warning(m_parent, kDialogTitle, text,
                                QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> WindowPorts::inputText(const QString &caption, const QString &prompt, const QString &value)
{
    if (m_script)
        return m_script->inputText(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<std::uint32_t> WindowPorts::pickColor(std::uint32_t current)
{
    if (m_script)
        return m_script->pickColor(current);
    const QColor start(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, m_parent);
    if (!c.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8)
           | (static_cast<std::uint32_t>(c.blue()) << 16);
}

std::optional<QString> WindowPorts::openFileName(const QString &title, const QString &filter)
{
    if (m_script)
        return m_script->openFileName(title, filter);
    const QString path = QFileDialog::getOpenFileName(m_parent, title, m_initialFolder, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WindowPorts::saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    if (m_script)
        return m_script->saveFileName(title, suggested, filter);
    const QString start = m_initialFolder.isEmpty() ? suggested : QDir(m_initialFolder).filePath(suggested);
    const QString path = QFileDialog::getSaveFileName(m_parent, title, start, filter);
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
