#pragma once
// The status bar's progress bar and its Cancel button, shared by every long work of the
// frame (unzipping an archive, downloading one): the newest running work shows its
// progress there and the button cancels it. User-interface thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QProgressBar;
class QToolButton;

namespace runscope {

class StatusProgress : public QObject {
    Q_OBJECT
public:
    StatusProgress(QProgressBar *bar, QToolButton *cancelButton, QObject *parent);

    // A work starts: `cancelTip` is the button's tool tip, `cancel` what it does. Returns
    // the work's number for the calls below.
    int begin(const QString &cancelTip, std::function<void()> cancel);
    // `done` of `total` (total 0: nothing to show yet); `detail` becomes the bar's tool tip.
    void show(int work, std::uint64_t done, std::uint64_t total, const QString &detail = {});
    void end(int work);
    bool busy() const { return !m_works.empty(); }

private:
    struct Work {
        int id;
        QString cancelTip;
        std::function<void()> cancel;
    };
    void showNewest();

    QPointer<QProgressBar> m_bar;
    QPointer<QToolButton> m_cancel;
    std::vector<Work> m_works;
    int m_next = 1;
};

} // namespace runscope
