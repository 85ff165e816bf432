#pragma once
// Writes a realistic run folder: deterministic for a given RunOptions (same opts, same bytes).

#include "runoptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace runscope::rungen {

struct GeneratedRun {
    QStringList files;                  // every file written, in writing order
    std::int64_t linesPerSecondLog = 0; // data lines (headings not counted) in each per-second log
    std::vector<std::int64_t> missing;  // run seconds that have no line, ascending
    std::int64_t damagedValues = 0;     // value columns written as "n/a" and the like
    std::int64_t commandLogLines = 0;
    std::uint64_t bytes = 0; // total size of the files written
};

// Creates `folder` (and the folders for error logs and XML files) as needed and writes the
// run into it. Throws std::runtime_error when a file cannot be written.
GeneratedRun generateRun(const RunOptions &opts, const QString &folder);

} // namespace runscope::rungen
