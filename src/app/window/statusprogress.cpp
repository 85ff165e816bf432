/*
 * Keeps a stack of running works; only the newest drives the bar and the Cancel button. begin
 * pushes a work, show ignores any work that is not newest, and end removes a work by id wherever
 * it sits, then shows the next newest's button.
 */
#include "statusprogress.h"

#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace runscope {

namespace {
// The bar counts in thousandths: a 64-bit size does not fit its range.
constexpr int kBarSteps = 1000;
} // namespace

StatusProgress::StatusProgress(QProgressBar *bar, QToolButton *cancelButton, QObject *parent)
    : QObject(parent), m_bar(bar), m_cancel(cancelButton)
{
    if (m_cancel) {
        m_cancel->hide();
        // The button always cancels the newest work.
        connect(m_cancel, &QToolButton::clicked, this, [this] {
            if (!m_works.empty() && m_works.back().cancel)
                m_works.back().cancel();
        });
    }
}

int StatusProgress::begin(const QString &cancelTip, std::function<void()> cancel)
{
    // Ids count up from 1 for each work begun.
    m_works.push_back({m_next++, cancelTip, std::move(cancel)});
    showNewest();
    // Resets the bar to empty for the new work.
    show(m_works.back().id, 0, 0);
    return m_works.back().id;
}

void StatusProgress::show(int work, std::uint64_t done, std::uint64_t total, const QString &detail)
{
    if (m_works.empty() || m_works.back().id != work || !m_bar)
        return; // an older work goes on unseen under the newest
    // Example: 3 of 8 gives 375; a done above total is clamped to the full bar.
    const int shown = total == 0 ? 0 : static_cast<int>(std::min(done, total) * kBarSteps / total);
    if (m_bar->maximum() != kBarSteps)
        m_bar->setMaximum(kBarSteps);
    m_bar->setValue(shown);
    m_bar->setToolTip(detail);
}

void StatusProgress::end(int work)
{
    std::erase_if(m_works, [work](const Work &w) { return w.id == work; });
    // With works left, the bar keeps its value until the newest reports again.
    if (m_bar && m_works.empty()) {
        m_bar->setValue(0);
        m_bar->setToolTip(QString());
    }
    showNewest();
}

void StatusProgress::showNewest()
{
    if (!m_cancel)
        return;
    // A work without a cancel action hides the button.
    if (m_works.empty() || !m_works.back().cancel) {
        m_cancel->hide();
        return;
    }
    m_cancel->setToolTip(m_works.back().cancelTip);
    m_cancel->show();
}

} // namespace runscope
