#pragma once
// Adding sources to the run index: run folders, folders searched for runs and archives,
// zip archives, and the archives of the support server below a root or a connection ID
// (each copied to a temporary file, indexed as a local archive and deleted). Sources are read and summarized by several
// workers at once, each with its own database connection; a source already indexed with the same content is skipped,
// and one that cannot be read is recorded with its error while the others go on.

#include "archiveserver.h"
#include "indexstore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace runscope::index {

struct AddOutcome {
    int added = 0;                    // runs written
    int skipped = 0;                  // runs of sources indexed before with the same content
    std::vector<FailedSource> failed; // by source
};

// Called from the workers, one at a time, after each source: sources done, sources in all,
// the source just done.
using AddProgress = std::function<void(int done, int total, const QString &source)>;

// The support server for "remote:ROOT[/ID]" sources (none: they are recorded as failed),
// and how a connection lost to it, or to the database, is made again.
struct RemoteAccess {
    ArchiveServer *server = nullptr;
    RetryPolicy retry;
};

// `jobs` workers (at least 1). Raises IndexError when the database cannot be opened.
AddOutcome addToIndex(const DatabaseAddress &address, const QStringList &sources, int jobs,
                      const AddProgress &progress = {}, const RemoteAccess &remote = {});

} // namespace runscope::index
