#pragma once
// The remote commands' way to the frame: the two dialogs, the status bar's progress bar and
// Cancel button (shared with the unzipping), and blocking server calls run on a worker thread while the
// window keeps serving its messages.

#include "app/remoteretrieval.h"

#include <QObject>
#include <QPointer>

#include <atomic>

class QWidget;

namespace runscope {

class StatusProgress;
class TConnectionDialog;
class TRemoteDialog;

class WindowRemoteUi : public QObject, public RemoteUi {
    Q_OBJECT
public:
    WindowRemoteUi(QWidget *frame, StatusProgress *progress);

    std::optional<ConnectionFields> askConnection(const ConnectionFields &shown) override;
    RemoteDialogResult showRemoteDialog(RemoteBrowse &browse) override;
    void runBlocking(const std::function<void()> &work, bool download) override;
    void progress(std::uint64_t total, std::uint64_t current) override;

    // The cancel button ends the running download through this.
    std::function<void()> cancelDownload;
    bool working() const { return m_working > 0; }

    TConnectionDialog *ConnectionDialog = nullptr;
    TRemoteDialog *RemoteDialog = nullptr;

private:
    QPointer<StatusProgress> m_status;
    int m_working = 0;
    int m_download = 0;               // the download's number in the status bar's progress
    std::atomic<int> m_lastShown{-1}; // per-mille last posted to the bar (fewer repaints)
};

} // namespace runscope
