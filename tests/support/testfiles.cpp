/*
 * File helpers for tests that work on disk. A failed open or a short write is reported as a
 * non-fatal test failure and the test carries on. writeFile still returns the path it tried, and
 * binDir lets the environment override the folder compiled into the build.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace runscope::test {

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder + QLatin1Char('/') + name;
    // Creates the folder of the file itself, so a name such as "a/b.txt" first makes "a" under the
    // folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// The build's own folder, unless the environment points elsewhere (e.g. an installed copy).
QString binDir()
{
    // The fallback is used only when the variable is unset. A variable that is set but empty
    // yields an empty folder.
    return qEnvironmentVariable("RUNSCOPE_BIN_DIR", QStringLiteral(RUNSCOPE_BUILD_BIN_DIR));
}

} // namespace runscope::test
