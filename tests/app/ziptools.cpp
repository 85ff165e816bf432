/*
 * Builds and damages zip archives for tests by running the zip tool or python3 as child processes.
 * Each call goes through run, which waits up to a minute and fails the test if the program cannot
 * start or exits non-zero. Data for Python's zipfile travel as JSON on its standard input, with
 * names and methods as given.
 */
#include "ziptools.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace runscope::test {

namespace {

// ASSERT_* here returns only from run; the caller goes on, but the test is marked failed. Standard
// input is always closed, so a program reading it, as the zipfile script does, sees its end.
void run(const QString &program, const QStringList &args, const QString &folder = {}, const QByteArray &input = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted()) << program.toStdString();
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
}

} // namespace

void zipWithTool(const QString &folder, const QString &zipPath, const QStringList &members, const QStringList &extra)
{
    // -q silences output and -r adds the members' folders recursively; extra options come before
    // the archive name.
    QStringList args{QStringLiteral("-q"), QStringLiteral("-r")};
    args << extra << zipPath << members;
    run(QStringLiteral("zip"), args, folder);
}

void zipWithPython(const QString &zipPath, const std::vector<PyMember> &members)
{
    QJsonArray list;
    // Data are base64-encoded because a JSON string cannot carry arbitrary bytes.
    for (const PyMember &m : members)
        list.append(QJsonObject{{QStringLiteral("name"), m.name},
                                {QStringLiteral("data"), QString::fromLatin1(m.data.toBase64())},
                                {QStringLiteral("method"), m.method}});
    const QJsonObject opts{{QStringLiteral("zip"), zipPath}, {QStringLiteral("members"), list}};
    // ZipInfo keeps each name exactly; an unknown method name raises KeyError, so the run fails.
    const char *script = R"(
import base64, json, sys, zipfile
opts = json.load(sys.stdin)
methods = {'stored': zipfile.ZIP_STORED, 'deflated': zipfile.ZIP_DEFLATED, 'bzip2': zipfile.ZIP_BZIP2}
with zipfile.ZipFile(opts['zip'], 'w') as z:
    for m in opts['members']:
        info = zipfile.ZipInfo(m['name'])
        info.compress_type = methods[m['method']]
        z.writestr(info, base64.b64decode(m['data']))
)";
    run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)}, {},
        QJsonDocument(opts).toJson());
}

void corruptMemberData(const QString &zipPath, const QString &memberName)
{
    // The local header's name and extra-field lengths, at offsets 26 and 28, locate the data.
    // Bytes are then overwritten with 0xff from a third of the compressed size, at least 4 of
    // them: a 900-byte member gets 300 bytes from offset 300.
    const char *script = R"(
import sys, zipfile
path, name = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(path) as z:
    info = z.getinfo(name)
with open(path, 'r+b') as f:
    f.seek(info.header_offset + 26)
    n, e = int.from_bytes(f.read(2), 'little'), int.from_bytes(f.read(2), 'little')
    start = info.header_offset + 30 + n + e
    f.seek(start + info.compress_size // 3)
    f.write(bytes([0xff]) * max(4, info.compress_size // 3))
)";
    run(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), zipPath, memberName});
}

} // namespace runscope::test
