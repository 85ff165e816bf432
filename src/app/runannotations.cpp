#include "runannotations.h"

#include "graph/canvas/graphcanvas.h"
#include "logdata/seams.h"
#include "report/canvasannotations.h"
#include "report/runidentity.h"

namespace runscope {

RunAnnotations::RunAnnotations(GraphCanvas &canvas, UserPorts &ports, const QString &storeFolder, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_ports(ports), m_store(storeFolder),
      m_identity(identifyRunFolder(canvas.run().runFolder))
{
    connect(&canvas, &GraphCanvas::LabelsChanged, this, &RunAnnotations::Save);
}

int RunAnnotations::Restore()
{
    const AnnotationStore::Loaded loaded = m_store.load(m_identity);
    if (!loaded.problem.isEmpty())
        m_ports.message(loaded.problem);
    return restorePinnedLabels(m_canvas, loaded.labels);
}

void RunAnnotations::Save()
{
    if (m_store.save(m_identity, pinnedLabelsOf(m_canvas)) || m_saveFailureShown)
        return;
    // Said once per window: every further label would say it again.
    m_saveFailureShown = true;
    m_ports.message(QStringLiteral("The labels of this run could not be saved in %1.").arg(m_store.folder()));
}

void RunAnnotations::Clear()
{
    // Clearing sends LabelsChanged, which saves the empty list: the run's file goes.
    if (!clearPinnedLabels(m_canvas))
        Save();
}

} // namespace runscope
