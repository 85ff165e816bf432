#pragma once
// Who a run folder on disk is, for the annotation store and the ticket report: the source it
// came from and its folder inside that source. A folder that opening an archive extracted
// into lies below the archive's folder, which holds a mark naming the archive: such a run is
// "DemoRuns.zip" and its path inside the archive, wherever and however often it was
// extracted. Any other run is its parent folder's name and its own name.

#include "annotationstore.h"

#include <QString>

namespace runscope {

struct RunSource {
    QString source; // "DemoRuns.zip", or the name of the folder holding the run folder
    QString run;    // "LogFiles/Run1" inside an archive, else the run folder's name
};

RunSource runSourceOf(const QString &runFolder);
// The run's identity in the annotation store (reads the run's files for the content hash).
RunIdentity identifyRunFolder(const QString &runFolder);

} // namespace runscope
