#include "remotewindowui.h"

#include "connectiondialog.h"
#include "remotedialog.h"

#include "base/backgroundwork.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QProgressBar>
#include <QToolButton>

#include <exception>

namespace runscope {

WindowRemoteUi::WindowRemoteUi(QWidget *frame, QProgressBar *progressBar, QToolButton *cancelButton)
    : QObject(frame), m_bar(progressBar), m_cancel(cancelButton)
{
    ConnectionDialog = new TConnectionDialog(frame);
    RemoteDialog = new TRemoteDialog(frame);
    if (m_cancel) {
        m_cancel->hide();
        connect(m_cancel, &QToolButton::clicked, this, [this] {
            if (cancelDownload)
                cancelDownload();
        });
    }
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
    ++m_working;
    if (download && m_cancel)
        m_cancel->show();
    QEventLoop loop;
    std::exception_ptr error;
    BackgroundWork worker([&](std::stop_token) {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (download && m_cancel)
        m_cancel->hide();
    --m_working;
    if (error)
        std::rethrow_exception(error);
}

void WindowRemoteUi::progress(std::uint64_t total, std::uint64_t current)
{
    // The bar counts in thousandths: a 64-bit size does not fit its range.
    const int shown = total == 0 || current >= total ? 0 : static_cast<int>(current * 1000 / total);
    if (m_lastShown.exchange(shown) == shown)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, shown] {
            if (!m_bar)
                return;
            if (m_bar->maximum() != 1000)
                m_bar->setMaximum(1000);
            m_bar->setValue(shown);
        },
        Qt::QueuedConnection);
}

} // namespace runscope
