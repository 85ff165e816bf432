#pragma once
// The labels and areas of one graph window kept in the annotation store: put back when the
// window has loaded its run, saved after every change the user makes, removed by "Clear
// Annotations". A damaged store file is reported once through the user ports and set aside;
// the run opens all the same. User-interface thread only.

#include "report/annotationstore.h"

#include <QObject>

namespace runscope {

class GraphCanvas;
class UserPorts;

class RunAnnotations : public QObject {
    Q_OBJECT
public:
    // `storeFolder`: empty for the user's data folder. The canvas must have loaded its run.
    RunAnnotations(GraphCanvas &canvas, UserPorts &ports, const QString &storeFolder, QObject *parent = nullptr);

    // Puts the saved labels on the canvas; reports a damaged file. Returns how many came back.
    int Restore();
    // Writes the canvas's labels (none: the run's file goes).
    void Save();
    // "Clear Annotations": removes the window's labels and the saved ones.
    void Clear();
    const RunIdentity &identity() const { return m_identity; }

private:
    GraphCanvas &m_canvas;
    UserPorts &m_ports;
    AnnotationStore m_store;
    RunIdentity m_identity;
    bool m_saveFailureShown = false;
};

} // namespace runscope
