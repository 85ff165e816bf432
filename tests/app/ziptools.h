#pragma once
// Making real zip archives for tests: with the `zip` tool, or with Python's zipfile where
// the tool refuses (traversal names, other compression methods, damaged data).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

namespace runscope::test {

// Runs `zip -q -r [extra] zipPath members...` inside `folder`; fails the test on error.
void zipWithTool(const QString &folder, const QString &zipPath, const QStringList &members,
                 const QStringList &extra = {});

struct PyMember {
    QString name;
    QByteArray data;
    QString method = QStringLiteral("deflated"); // stored, deflated, bzip2
};
// Writes the archive with Python's zipfile, names exactly as given.
void zipWithPython(const QString &zipPath, const std::vector<PyMember> &members);

// Damages the deflate data of a member in an archive written by zipWithPython/zipWithTool:
// overwrites bytes in the middle of the member's compressed data.
void corruptMemberData(const QString &zipPath, const QString &memberName);

// A string list from Latin-1 literals.
inline QStringList strings(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *s : items)
        list << QString::fromLatin1(s);
    return list;
}

} // namespace runscope::test
