#pragma once
// The instrument's file system ignores case: every look-up of a named file in a run or
// search folder finds the entry whose name equals it ignoring case.

#include <QString>
#include <QStringList>

namespace runscope {

// Full path ("folder/entry") of the file in `folder` whose name equals `name` ignoring
// case; an exact match wins. Empty when there is none.
QString findFileIgnoringCase(const QString &folder, const QString &name);

// Files (not folders) in `folder` matching the wildcard pattern ignoring case, in the
// order the file system lists them.
QStringList findFilesMatching(const QString &folder, const QString &pattern);

} // namespace runscope
