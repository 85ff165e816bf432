#pragma once
// The program's folder, the temporary folder, and deleting a folder tree.

#include <QString>

namespace runscope {

// Where the program writes beside itself (the temporary folder, the summary report): the
// folder of the executable in a build, the per-user data folder for an installed program or
// where the executable's folder is not writable. No trailing separator.
QString ProgramFolder();

struct TempFolderSetup {
    QString tempFolder; // "<program folder>/temp"
};

// Creates "temp" under the program's folder (an existing one is reused). The style sheets
// are not copied there: archives are extracted there, and one holding a style sheet's name
// would replace it (they are read where they were shipped, see programfiles.h).
TempFolderSetup PrepareTempFolder(const QString &programFolder);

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
