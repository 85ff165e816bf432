#pragma once
// The program's folder, the temporary folder with the style-sheet copies, and deleting a
// folder tree.

#include <QString>

namespace runscope {

// The folder of the executable, or the per-user data folder when that is not writable.
// No trailing separator.
QString ProgramFolder();

struct TempFolderSetup {
    QString tempFolder;            // "<program folder>/temp"
    QString batchStyleSheetPath;   // "" when there is no copy
    QString configStyleSheetPath;
};

// Creates "temp" under the program's folder (an existing one is reused) and copies the two
// style sheets into it, replacing stale copies. The sheets come from `sheetFolder`, by
// default the executable's folder (where the build puts them).
TempFolderSetup PrepareTempFolder(const QString &programFolder, const QString &sheetFolder = {});

// Deletes the folder with everything in it, read-only files included. Stops at the first
// failure and leaves the rest; returns whether everything went.
bool DeleteFolderTree(const QString &folder);

// The program's file version "a.b.c.d".
class VerInfo {
public:
    static QString FileVersion();
    // "Version a.b.c build d"
    static QString VersionLabel(const QString &fileVersion);
    // "Runscope a.b" plus " " + mode text when there is one.
    static QString Caption(const QString &fileVersion, const QString &modeText);
};

} // namespace runscope
