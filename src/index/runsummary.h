#pragma once
// One run read through the program's own loader and turned into its index record. The run's
// files come from a RunFiles (the disk, or archive members held in memory); nothing is
// written anywhere.

#include "logdata/runfiles.h"
#include "runrecord.h"

#include <QString>

namespace runscope::index {

// Loads the run in `runFolder` (a path `files` knows) as the graph window would, answering
// every load error prompt with OK, and fills everything of the record except where the run
// lies (source, run, content hash and size). `searchFolder` is the folder beside the run
// where the method and configuration XML files lie (its parent).
RunRecord summarizeRun(const QString &runFolder, const QString &searchFolder, const RunFiles &files);

// The error-log names whose problem lines are counted: the current files, not the older
// copies (those cover the days before the run).
bool isCurrentErrorLog(const QString &fileName);

} // namespace runscope::index
