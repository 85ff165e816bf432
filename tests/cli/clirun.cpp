/*
 * Starts the built runscope-cli as a child process and gathers its exit code, stdout and stderr
 * into a CliResult. expectUsageError builds on runCli: it replaces each "{dir}" argument with a
 * fresh, empty temporary folder, runs the program, then checks the refusal.
 */
#include "clirun.h"

#include "testfiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

namespace runscope::test {

QStringList CliResult::lines() const
{
    // Only '\n' splits the text, so a '\r' from CRLF output would stay on its line. SkipEmptyParts
    // drops the empty piece after the final newline and any blank lines.
    return QString::fromLocal8Bit(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

CliResult runCli(const QStringList &args)
{
    QProcess process;
    process.start(binDir() + QStringLiteral("/runscope-cli"), args);
    CliResult result;
    // A hung program is killed after 60 s and given 5 s more to be reaped, so no child outlives
    // the test. The result then keeps its default exitCode of -1 and empty outputs.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "runscope-cli " << args.join(QLatin1Char(' ')).toStdString()
                      << " did not finish: " << process.errorString().toStdString();
        return result;
    }
    // A crash still produces an exit code, so the exit status is checked on its own before the
    // code is read.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << args.join(QLatin1Char(' ')).toStdString();
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void expectUsageError(const UsageCase &c)
{
    QTemporaryDir dir;
    QStringList args;
    // arg is taken by value, so replace() edits a copy and the case's own list is left untouched;
    // for example "{dir}/x.png" becomes the temporary path plus "/x.png".
    for (QString arg : c.args)
        args << arg.replace(QStringLiteral("{dir}"), dir.path());
    const CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
    // The message is a line of its own: Qt may warn about the platform before it.
    EXPECT_TRUE(r.err.startsWith("runscope-cli: ") || r.err.contains("\nrunscope-cli: ")) << r.err.constData();
    // The refusal must come before anything is written: the folder must still hold no entry,
    // hidden ones included.
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

} // namespace runscope::test
