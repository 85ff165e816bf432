/*
 * Builds the test fleet under `root`: two zip archives of generated runs, one run left as a plain
 * folder, and a copy of the first archive with one member's data corrupted. The fleet's paths are
 * what the index tests add, find and compare against. runProgram runs an outside program and hands
 * back its standard output, turning a late finish or a non-zero exit into a test failure.
 */
#include "fleet.h"

#include "ziptools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace runscope::test {

// Returns the run's own folder, `root/relative`, so a caller can keep it as a source.
QString generateRunIn(const QString &root, const QString &relative, rungen::RunOptions options)
{
    const QString folder = root + QLatin1Char('/') + relative;
    rungen::generateRun(options, folder);
    return folder;
}

Fleet makeFleet(const QString &root)
{
    using rungen::RunOptions;
    Fleet fleet;
    {
        // RunA and RunB both land under src1/LogFiles and become the two runs of a1.zip; RunB
        // starts on day 14 at 09:30, which the trend test looks for.
        RunOptions a;
        a.durationSeconds = 900;
        a.seed = 11;
        a.flushAir = true;
        a.errorLogs = true;
        a.xmlFiles = true;
        a.overlappingJobs = true;
        generateRunIn(root + QStringLiteral("/src1"), QStringLiteral("LogFiles/RunA"), a);
        RunOptions b;
        b.durationSeconds = 1200;
        b.seed = 12;
        b.startSecondOfDay = 9 * 3600 + 30 * 60;
        b.startDay = 14;
        b.missingSeconds = 40;
        b.commandLog = false;
        generateRunIn(root + QStringLiteral("/src1"), QStringLiteral("LogFiles/RunB"), b);
        fleet.a1 = root + QStringLiteral("/a1.zip");
        zipWithTool(root + QStringLiteral("/src1"), fleet.a1, {QStringLiteral("LogFiles")});
    }
    {
        RunOptions n;
        n.durationSeconds = 600;
        n.seed = 13;
        n.fileSet = rungen::FileSet::New;
        n.startSecondOfDay = 7 * 3600;
        n.startDay = 15;
        generateRunIn(root + QStringLiteral("/src2"), QStringLiteral("Export/RunN"), n);
        fleet.a2 = root + QStringLiteral("/a2.zip");
        zipWithTool(root + QStringLiteral("/src2"), fleet.a2, {QStringLiteral("Export")});
    }
    {
        // RunF is never zipped: fleet.runFolder is the run folder itself, a third kind of source
        // beside the two archives.
        RunOptions f;
        f.durationSeconds = 300;
        f.seed = 14;
        f.startSecondOfDay = 10 * 3600;
        f.startDay = 12;
        f.xmlFiles = true;
        f.methodName = QStringLiteral("Gradient");
        fleet.runFolder = generateRunIn(root, QStringLiteral("runs/RunF"), f);
    }
    fleet.bad = root + QStringLiteral("/bad.zip");
    // Must follow the zipping of a1, since bad.zip starts as an exact copy of it before RunB's
    // Pump B member is damaged.
    EXPECT_TRUE(QFile::copy(fleet.a1, fleet.bad));
    corruptMemberData(fleet.bad, QStringLiteral("LogFiles/RunB/Pump B.txt"));
    return fleet;
}

QByteArray runProgram(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted()) << program.toStdString();
    // On a timeout the process is killed and reaped before returning, so it does not outlive the
    // QProcess; the caller then gets empty output.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish in time";
        return {};
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    // Standard output is returned even when the exit checks above failed, so the caller can still
    // print it.
    return p.readAllStandardOutput();
}

} // namespace runscope::test
