#pragma once
// Small helpers for tests that work on real files.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace runscope::test {

// Writes bytes to folder/name, creating folders; fails the test on error.
QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// Folder of the built executables.
QString binDir();

} // namespace runscope::test
