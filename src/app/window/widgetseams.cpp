/*
 * Answers the program's user questions on the screen. WindowPorts turns each question into a Qt
 * dialog or a status-label text, or passes it to `m_script` when one is given, which then also
 * hears every status text and busy change. Busy scopes nest through a depth count, so only the
 * outermost pair sets and restores the wait cursor. DesktopOpener opens paths through
 * QDesktopServices, except on Unix desktops other than macOS, where it runs xdg-open itself and
 * reports a failed launch through the ports' status text once the launcher ends.
 */
#include "widgetseams.h"

#include "views/pageenvironment.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

namespace runscope {

namespace {
// Title of every message box shown here.
const QString kDialogTitle = QStringLiteral("Runscope");
} // namespace

int TitleFittingWidth(const QWidget &dialog, const QString &title)
{
    // The window manager draws the title in its own font, often larger and bold, beside an
    // icon and two or three buttons: room for that, or it cuts the title.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    // The title is measured bold at 1.2 times the dialog's font size.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    const int text = QFontMetrics(titleFont).horizontalAdvance(title);
    const int decorations = 4 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
    // Four title-bar heights stand for the icon and buttons, never less than 120 pixels. Text 200
    // wide with a 20-pixel title bar gives 200 plus max(80, 120), that is 320.
    return text + std::max(decorations, 120);
}

WindowPorts::~WindowPorts()
{
    // A cursor left on by a scope that never ended must not outlive the window.
    while (m_busyDepth > 0)
        endBusy();
}

void WindowPorts::setStatusText(const QString &text)
{
    // Kept so that showHint can bring it back once a hint ends.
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
    // The hint goes only to the panel, not to the script, and does not replace the kept status
    // text.
    if (m_panel)
        m_panel->setText(hint.isEmpty() ? m_statusText : hint);
}

void WindowPorts::beginBusy()
{
    if (m_script)
        m_script->beginBusy();
    // Only the step from 0 to 1 sets the cursor; the script still hears each nested begin.
    if (m_busyDepth++ == 0)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WindowPorts::endBusy()
{
    // A surplus end is ignored, and the script does not hear it either, so its begins and ends
    // stay matched.
    if (m_busyDepth == 0)
        return;
    if (m_script)
        m_script->endBusy();
    // The one override set at depth 1 is restored only when the last scope ends.
    if (--m_busyDepth == 0)
        QGuiApplication::restoreOverrideCursor();
}

void WindowPorts::message(const QString &text)
{
    // With a script, no dialog opens; the script's answer is the result.
    if (m_script)
        return m_script->message(text);
    QMessageBox::information(m_parent, kDialogTitle, text);
}

void WindowPorts::error(const QString &text)
{
    if (m_script)
        return m_script->error(text);
    QMessageBox::critical(m_parent, kDialogTitle, text);
}

bool WindowPorts::confirm(const QString &text)
{
    if (m_script)
        return m_script->confirm(text);
    // Only Yes counts as consent; any other answer gives false.
    return QMessageBox::question(m_parent, kDialogTitle, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool WindowPorts::warnOkCancel(const QString &text)
{
    if (m_script)
        return m_script->warnOkCancel(text);
    return QMessageBox::warning(m_parent, kDialogTitle, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

std::optional<QString> WindowPorts::inputText(const QString &caption, const QString &prompt, const QString &value)
{
    if (m_script)
        return m_script->inputText(caption, prompt, value);
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // The dialog's layout sets its least size from the contents: the prompt holds the width.
    if (auto *label = dialog.findChild<QLabel *>()) {
        // The margins of both sides are taken as twice the left margin.
        const int margins = 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &dialog);
        label->setMinimumWidth(TitleFittingWidth(dialog, caption) - margins);
    }
    // Cancel gives nothing, while an accepted empty field gives an empty string, so callers can
    // tell the two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<std::uint32_t> WindowPorts::pickColor(std::uint32_t current)
{
    if (m_script)
        return m_script->pickColor(current);
    // The colour is packed with red in the low byte, then green, then blue; 0x00FF0000 opens the
    // dialog on pure blue.
    const QColor start(current & 0xFF, (current >> 8) & 0xFF, (current >> 16) & 0xFF);
    const QColor c = QColorDialog::getColor(start, m_parent);
    // Cancelling the dialog gives an invalid colour.
    if (!c.isValid())
        return std::nullopt;
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

std::optional<QString> WindowPorts::openFileName(const QString &title, const QString &filter)
{
    if (m_script)
        return m_script->openFileName(title, filter);
    const QString path = QFileDialog::getOpenFileName(m_parent, title, m_initialFolder, filter);
    // The dialog reports a cancel as an empty path.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WindowPorts::saveFileName(const QString &title, const QString &suggested, const QString &filter)
{
    if (m_script)
        return m_script->saveFileName(title, suggested, filter);
    // QDir::filePath returns an absolute suggestion unchanged, so a full path, such as the one
    // MdiWindows passes, overrides the initial folder.
    const QString start = m_initialFolder.isEmpty() ? suggested : QDir(m_initialFolder).filePath(suggested);
    const QString path = QFileDialog::getSaveFileName(m_parent, title, start, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

DesktopOpener::~DesktopOpener()
{
    // A launcher still running has started its program, which goes on without us.
    for (QProcess *p : m_launches.findChildren<QProcess *>()) {
        // Cuts the connections whose lambdas hold this object and its ports, which go away with
        // it.
        p->disconnect();
        // Once unparented, the process is not deleted along with m_launches.
        p->setParent(nullptr);
        QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    }
}

int DesktopOpener::open(const QString &path)
{
    // Anything without a scheme separator is taken as a local file path.
    const bool local = !path.contains(QLatin1String("://"));
    const QUrl url = local ? QUrl::fromLocalFile(path) : QUrl(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // Qt hands a document to xdg-open and counts a started launcher as success, even when
    // the launcher then finds no browser: run it here and hear how it ends.
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Needs ports to report to. Without them, without xdg-open, or for web addresses, Qt opens the
    // path.
    if (local && m_ports && !launcher.isEmpty()) {
        // Owned by m_launches so the destructor can find the launchers still running.
        auto *process = new QProcess(&m_launches);
        const auto failed = [this, process, path](int code) {
            m_ports->setStatusText(noBrowserText(QFileInfo(path).fileName(), path, code));
            process->deleteLater();
        };
        QObject::connect(process, &QProcess::finished, process,
                         [process, failed](int code, QProcess::ExitStatus status) {
                             // A crash or any non-zero exit code counts as failure and is reported
                             // with that code.
                             if (status != QProcess::NormalExit || code != 0)
                                 failed(code);
                             else
                                 process->deleteLater();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [failed](QProcess::ProcessError error) {
            // Only a launch that never started is reported here, with code 2; other errors are
            // left to the finished handler.
            if (error == QProcess::FailedToStart)
                failed(2);
        });
        process->setProgram(launcher);
        process->setArguments({url.toString()});
        // The launcher's output is discarded.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start();
        // Returns at once, before the launcher has looked for a program; a failure arrives later
        // as status text.
        return 42;
    }
#endif
    // Gives 42 when Qt reports the open as done, 2 otherwise.
    return QDesktopServices::openUrl(url) ? 42 : 2;
}

} // namespace runscope
