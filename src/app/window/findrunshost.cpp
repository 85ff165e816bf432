// The frame's side of "Find Runs...": one window over the user's run index, whose found
// runs open as the open commands open them and are then selected in the tree.
#include "app/remoteretrieval.h"
#include "app/treemodel.h"
#include "findrunswindow.h"
#include "index/indexstore.h"
#include "mainform.h"
#include "openingcommands.h"
#include "runtreeview.h"

namespace runscope {

void TMainForm::showFindRuns()
{
    if (!m_findRuns) {
        const auto open = [this](const index::FoundRun &run) {
            if (run.source.startsWith(QLatin1String("remote:")))
                m_remote->ReopenRemoteEntry(QStringLiteral("Remote:") + run.source.mid(7));
            else
                m_opening->OpenDataSet(run.source, run.source);
            // The run found, the latest opened first: an archive's run by its folder inside
            // the archive, a run folder by its path.
            const QString tail = QLatin1Char('/') + run.run;
            const std::vector<TViewNodeData *> runs = m_treeModel->runs();
            for (auto it = runs.rbegin(); it != runs.rend(); ++it)
                if ((*it)->node && (run.run.isEmpty() ? (*it)->folder == run.source : (*it)->folder.endsWith(tail))) {
                    TreeView->ShowCurrent((*it)->node);
                    break;
                }
            activateWindow();
        };
        m_findRuns = new FindRunsWindow(index::parseDatabaseAddress(QString()), open, this);
    }
    m_findRuns->show();
    m_findRuns->raise();
    m_findRuns->activateWindow();
}

} // namespace runscope
