#pragma once
// The runs of one source read into memory: a zip archive's wanted members (inflated with
// minizip, never written to disk) or a run folder's logs, with the content hash and size
// that decide whether the source is indexed already.

#include "logdata/runfiles.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace runscope::index {

struct SourceContent {
    QString hash; // SHA-256, hex
    long long size = 0;
    std::shared_ptr<MemoryRunFiles> files;
    // Each run: its folder inside the source ("" for the source itself), the path the files
    // know it by, and the folder beside it searched for the XML files.
    struct Run {
        QString member, folder, searchFolder;
    };
    std::vector<Run> runs;
};

// The archive's hash and size only (cheap enough to decide whether to read it).
// Raises IndexError when the file cannot be read.
void hashFile(const QString &path, QString &hash, long long &size);

// Reads the archive's wanted members (hash and size are left to hashFile). Raises IndexError for a file that is no
// readable archive, an encrypted member or one whose data are damaged.
SourceContent readArchive(const QString &path);

// Reads a run folder's wanted files (and the XML files of its parent folder); `member` is
// the run's name inside the source. Raises IndexError when a file cannot be read.
SourceContent readRunFolder(const QString &folder, const QString &member);

// True when the folder holds a run ("Pump A.txt" or "pressureALog.txt", ignoring case).
bool isRunFolder(const QString &folder);

} // namespace runscope::index
