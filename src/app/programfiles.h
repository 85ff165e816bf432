#pragma once
// Where the program's own shipped files lie (the two style sheets, the demo data) and where
// it may write beside itself. An installed program keeps them in share/runscope beside its
// bin folder, a build beside its executables; both are found from the executable's own
// place, so a moved install works too. Nothing is ever extracted or written there, so no
// archive can replace them.

#include <QString>

namespace runscope {

// The installed data folder (share/runscope relative to `executableFolder`) when it exists,
// otherwise `executableFolder` itself. No trailing separator.
QString ProgramDataFolder(const QString &executableFolder);
// The same for this process's executable.
QString ProgramDataFolder();

// Whether `executableFolder` belongs to an installed tree: it has an installed data folder
// of its own. An installed program never writes beside its executable.
bool IsInstalledLayout(const QString &executableFolder);

// The demo archive shipped with the program ("demo/DemoRuns.zip" in the data folder), or ""
// when there is none.
QString DemoArchivePath(const QString &dataFolder);

} // namespace runscope
