#include "screenshotrun.h"

#include "app/treenavigation.h"
#include "app/window/mainform.h"
#include "app/window/mdiwindows.h"
#include "app/window/openingcommands.h"
#include "app/window/runtreeview.h"
#include "graph/widgets/mdichild.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace runscope {

namespace {
constexpr int kPollMs = 50;
constexpr int kGiveUpMs = 60000;
} // namespace

ScreenshotRun::ScreenshotRun(TMainForm &form, QString file, QString wantedRun, bool compare, bool whileOpening,
                             bool contextMenu)
    : QObject(&form), m_form(form), m_file(std::move(file)), m_wanted(std::move(wantedRun)), m_compare(compare),
      m_whileOpening(whileOpening), m_contextMenu(contextMenu)
{
    connect(&form.windows(), &MdiWindows::drawingFinished, this, [this](WindowId id) {
        TMDIChild *w = m_form.windows().graph(id);
        if (m_compare || !m_fitted || !w || w != m_form.ActiveGraphWindow() || !w->canvas().IsDrawingComplete())
            return;
        // Let the drawn layers reach the screen before the picture is taken.
        QTimer::singleShot(0, this, [this] { finish(true); });
    });
    QTimer::singleShot(kGiveUpMs, this, [this] { finish(false); });
    if (m_whileOpening) {
        connect(m_form.UnZipProgressBar, &QProgressBar::valueChanged, this, &ScreenshotRun::waitForProgress);
        return;
    }
    QTimer::singleShot(0, this, [this] { pickRun(); });
}

void ScreenshotRun::waitForProgress()
{
    const QProgressBar *bar = m_form.UnZipProgressBar;
    if (!m_form.opening().opening() || bar->value() < bar->maximum() / 10)
        return;
    disconnect(bar, nullptr, this, nullptr);
    QTimer::singleShot(0, this, [this] { finish(true); });
}

void ScreenshotRun::pickRun()
{
    // The path on the command line opens from the event loop; wait until it is listed.
    if (m_form.opening().opening() || m_form.treeModel().runs().empty()) {
        QTimer::singleShot(kPollMs, this, [this] { pickRun(); });
        return;
    }
    if (m_compare) {
        compareRuns();
        return;
    }
    TreeNode *pick = nullptr;
    for (const TViewNodeData *run : m_form.treeModel().runs()) {
        TreeNode *node = run->node;
        if (!pick || (!m_wanted.isEmpty() && node->text.contains(m_wanted) && !pick->text.contains(m_wanted)))
            pick = node;
    }
    m_form.navigation().Select(pick, false);
    m_form.TreeView->expand(m_form.treeModel().indexOf(pick));
    TMDIChild *w = m_form.ActiveGraphWindow();
    if (!w) {
        finish(false);
        return;
    }
    if (QWidget *sub = w->parentWidget())
        sub->showMaximized();
    if (whileLoading) {
        // A few repaints of the progress line into the load (one every 100 ms).
        auto repaints = std::make_shared<int>(0);
        connect(&w->canvas(), &GraphCanvas::LayersChanged, this, [this, w, repaints] {
            if (w->canvas().loading() && ++*repaints == 4)
                QTimer::singleShot(0, this, [this] { finish(true); });
        });
        return;
    }
    QCoreApplication::processEvents();
    m_fitted = true;
    w->ScaleToFitWindow();
}

void ScreenshotRun::compareRuns()
{
    int opened = 0;
    for (const TViewNodeData *run : m_form.treeModel().runs()) {
        if (opened == 3)
            break;
        m_form.navigation().Select(run->node, false);
        ++opened;
    }
    m_form.CompareGraphs1Execute();
    if (QMdiSubWindow *active = m_form.MdiArea->activeSubWindow())
        active->showMaximized();
    m_form.TreeView->expandAll();
    waitForCompare(0);
}

// The compare window composes after its members have drawn and 500 ms after resizing:
// the picture is taken once the members have been quiet for a second.
void ScreenshotRun::waitForCompare(int quietTicks)
{
    bool drawn = true;
    for (QMdiSubWindow *sub : m_form.MdiArea->subWindowList())
        if (auto *g = qobject_cast<TMDIChild *>(sub->widget()); g && !g->canvas().IsDrawingComplete())
            drawn = false;
    quietTicks = drawn ? quietTicks + 1 : 0;
    if (quietTicks * kPollMs >= 1000) {
        finish(true);
        return;
    }
    QTimer::singleShot(kPollMs, this, [this, quietTicks] { waitForCompare(quietTicks); });
}

void ScreenshotRun::finish(bool drawn)
{
    if (m_done)
        return;
    m_done = true;
    if (drawn && m_contextMenu) {
        TMDIChild *w = m_form.ActiveGraphWindow();
        if (!w) {
            finish(false);
            return;
        }
        // The menu is a window of its own: the picture is the whole screen once it has shown.
        w->ShowContextMenu(QPoint(w->ImagePanel()->width() * 2 / 5, w->ImagePanel()->height() / 2));
        QTimer::singleShot(500, this, [this] {
            const bool saved = m_form.screen()->grabWindow(0).save(m_file);
            m_form.close();
            QApplication::exit(saved ? 0 : 3);
        });
        return;
    }
    const bool saved = drawn && m_form.grab().save(m_file);
    m_form.close(); // the closing sequence: windows, settings, temporary folder
    QApplication::exit(saved ? 0 : 3);
}

} // namespace runscope
