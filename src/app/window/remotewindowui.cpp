/*
 * Connects the remote commands to the main window: both dialogs are made once with the frame as
 * parent and reused, runBlocking runs server work on a BackgroundWork thread while a local event
 * loop keeps the window serving its messages, and progress posts per-mille updates to the status
 * bar. The download's number from StatusProgress::begin is kept so progress and end refer to the
 * same entry.
 */
#include "remotewindowui.h"

#include "connectiondialog.h"
#include "remotedialog.h"
#include "statusprogress.h"

#include "base/backgroundwork.h"

#include <QEventLoop>
#include <QMetaObject>

#include <exception>

namespace runscope {

WindowRemoteUi::WindowRemoteUi(QWidget *frame, StatusProgress *progress) : QObject(frame), m_status(progress)
{
    ConnectionDialog = new TConnectionDialog(frame);
    RemoteDialog = new TRemoteDialog(frame);
}

std::optional<RemoteUi::ConnectionFields> WindowRemoteUi::askConnection(const ConnectionFields &shown)
{
    return ConnectionDialog->edit(shown);
}

RemoteDialogResult WindowRemoteUi::showRemoteDialog(RemoteBrowse &browse)
{
    return RemoteDialog->showFor(browse);
}

void WindowRemoteUi::runBlocking(const std::function<void()> &work, bool download)
{
    // Undone before any rethrow, so working() stays accurate when the work fails.
    ++m_working;
    if (download && m_status)
        m_download = m_status->begin(QStringLiteral("Cancel the download"), [this] {
            if (cancelDownload)
                cancelDownload();
        });
    QEventLoop loop;
    std::exception_ptr error;
    BackgroundWork worker([&](std::stop_token) {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        // Queued, so a worker finishing before loop.exec starts still ends the loop once it runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The worker has posted the quit but may still be returning.
    worker.join();
    if (download && m_status) {
        m_status->end(m_download);
        m_download = 0;
    }
    --m_working;
    if (error)
        std::rethrow_exception(error);
}

void WindowRemoteUi::progress(std::uint64_t total, std::uint64_t current)
{
    // Example: 500,000 of 2,000,000 bytes gives 250; a zero total or a finished download gives 0.
    const int shown = total == 0 || current >= total ? 0 : static_cast<int>(current * 1000 / total);
    if (m_lastShown.exchange(shown) == shown)
        return; // fewer repaints: only a changed thousandth is posted
    QMetaObject::invokeMethod(
        this,
        [this, total, current] {
            if (m_status)
                m_status->show(
                    m_download, current, total,
                    QStringLiteral("%1 of %2 MB downloaded").arg(current >> 20).arg((total + (1u << 20) - 1) >> 20));
        },
        Qt::QueuedConnection);
}

} // namespace runscope
