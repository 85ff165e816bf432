#pragma once
// Generated runs and archives for the run index's tests: runs from the run generator, zip
// archives made by the `zip` tool, one archive damaged on purpose.

#include "rungenerator.h"

#include <QString>
#include <QStringList>

namespace runscope::test {

// A run folder `root`/`relative` written by the generator (XML files go into its parent).
QString generateRunIn(const QString &root, const QString &relative, rungen::RunOptions options);

// A small fleet under `root`:
//   a1.zip  LogFiles/RunA (legacy, 2026-12-13 08:00, flush air, error logs, XML "PeptideMap")
//           LogFiles/RunB (legacy, 2026-12-14 09:30, 40 missing seconds, no command log)
//   a2.zip  Export/RunN (new file set, 07:00 on no logged date)
//   runs/RunF (a run folder: legacy, 2026-12-12 10:00, XML "Gradient")
//   bad.zip (a1.zip with one member's data damaged)
// The source folders are left beside the archives ("src1", "src2").
struct Fleet {
    QString a1, a2, bad, runFolder;
    static constexpr int kGoodRuns = 4;
};
Fleet makeFleet(const QString &root);

// Runs a program, bounded in time; fails the test unless it exits with 0.
QByteArray runProgram(const QString &program, const QStringList &args, int timeoutMs = 120000);

} // namespace runscope::test
