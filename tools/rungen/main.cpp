// runscope-rungen: writes a realistic, deterministic run folder (see --help).

#include "rungenerator.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTime>

#include <cstdio>
#include <exception>

using namespace runscope::rungen;

namespace {

// Printed in full by --help, and after the message of every argument error.
constexpr const char *kUsage =
    "usage: runscope-rungen OUT_FOLDER [options]\n"
    "  --hours H | --minutes M | --seconds S   length of the run (default 1 hour)\n"
    "  --set legacy|new|both                   file set (default legacy)\n"
    "  --seed N                                random seed (default 1); same seed, same bytes\n"
    "  --start HH:MM:SS                        time of the first line (default 08:00:00)\n"
    "  --date YYYY-MM-DD                       date of the first line (default 2026-12-13)\n"
    "  --missing-seconds N                     seconds without a line, in gaps\n"
    "  --damaged-values N                      pump-log values written as n/a and the like\n"
    "  --pump-s | --pump-a2 | --temperature    what the legacy set holds beside pumps A and B\n"
    "  --autosampler-quantity load-n|load-kg|temp\n"
    "  --no-commandlog  --no-autosampler  --no-header  --lf\n"
    "  --overlapping-jobs                      side jobs beside the method steps\n"
    "  --flush-air                             a flush-air procedure with script output first\n"
    "  --error-logs [--error-log-dir DIR]      error logs (default: into the run folder)\n"
    "  --xml [--xml-dir DIR]                   method and configdump.xml (default: beside the run folder)\n"
    "  --method NAME                           method name (default PeptideMap)\n"
    "  --quiet                                 no summary line\n";

// Argument errors exit with 2, so they can be told apart from generation failures, which exit with
// 1.
int fail(const QString &text)
{
    std::fprintf(stderr, "runscope-rungen: %s\n%s", text.toLocal8Bit().constData(), kUsage);
    return 2;
}

// Rejects negative numbers as well as non-numbers. `out` is written even when the check fails, but
// every caller then exits.
bool toInt64(const QString &text, std::int64_t &out)
{
    bool ok = false;
    out = text.toLongLong(&ok);
    return ok && out >= 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name, so only options and the folder are left.
    QStringList args = QCoreApplication::arguments().mid(1);
    RunOptions opts;
    QString folder;
    bool quiet = false;

    // Single pass. When the same option is repeated, the last one wins.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Consumes the following argument as this option's value by advancing i, so the value is
        // never parsed as an option. Returns false when the option is the last argument.
        auto next = [&](QString &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        QString v;
        std::int64_t n = 0;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--hours") || a == QLatin1String("--minutes") ||
                   a == QLatin1String("--seconds")) {
            bool ok = false;
            if (!next(v))
                return fail(a + QStringLiteral(" needs a value"));
            const double amount = v.toDouble(&ok);
            if (!ok || amount < 0)
                return fail(QStringLiteral("bad length: ") + v);
            const double unit = a == QLatin1String("--hours") ? 3600 : a == QLatin1String("--minutes") ? 60 : 1;
            // Rounds to the nearest second: --minutes 1.5 gives 90, and --hours 0.0001 gives 0.36
            // + 0.5, truncated to 0.
            opts.durationSeconds = static_cast<std::int64_t>(amount * unit + 0.5);
        } else if (a == QLatin1String("--set")) {
            if (!next(v))
                return fail(QStringLiteral("--set needs a value"));
            if (v == QLatin1String("legacy"))
                opts.fileSet = FileSet::Legacy;
            else if (v == QLatin1String("new"))
                opts.fileSet = FileSet::New;
            else if (v == QLatin1String("both"))
                opts.fileSet = FileSet::Both;
            else
                return fail(QStringLiteral("unknown set: ") + v);
        } else if (a == QLatin1String("--seed")) {
            // Goes through toInt64, so a negative seed is rejected, and the largest seed accepted
            // is the int64 maximum.
            if (!next(v) || !toInt64(v, n))
                return fail(QStringLiteral("--seed needs a number"));
            opts.seed = static_cast<std::uint64_t>(n);
        } else if (a == QLatin1String("--start")) {
            const QTime t = next(v) ? QTime::fromString(v, QStringLiteral("HH:mm:ss")) : QTime();
            if (!t.isValid())
                return fail(QStringLiteral("--start needs HH:MM:SS"));
            // 08:30:15 becomes 30615 seconds after midnight.
            opts.startSecondOfDay = t.msecsSinceStartOfDay() / 1000;
        } else if (a == QLatin1String("--date")) {
            const QDate d = next(v) ? QDate::fromString(v, QStringLiteral("yyyy-MM-dd")) : QDate();
            if (!d.isValid())
                return fail(QStringLiteral("--date needs YYYY-MM-DD"));
            opts.startYear = d.year();
            opts.startMonth = d.month();
            opts.startDay = d.day();
        } else if (a == QLatin1String("--missing-seconds")) {
            // Parsed straight into the option field.
            if (!next(v) || !toInt64(v, opts.missingSeconds))
                return fail(QStringLiteral("--missing-seconds needs a number"));
        } else if (a == QLatin1String("--damaged-values")) {
            if (!next(v) || !toInt64(v, opts.damagedValues))
                return fail(QStringLiteral("--damaged-values needs a number"));
        } else if (a == QLatin1String("--pump-s")) {
            opts.samplePump = SamplePump::PumpS;
        } else if (a == QLatin1String("--pump-a2")) {
            opts.samplePump = SamplePump::PumpA2;
        } else if (a == QLatin1String("--temperature")) {
            // --pump-s, --pump-a2 and --temperature all set the same field, so whichever comes
            // last decides.
            opts.samplePump = SamplePump::Temperature;
        } else if (a == QLatin1String("--autosampler-quantity")) {
            if (!next(v))
                return fail(QStringLiteral("--autosampler-quantity needs a value"));
            if (v == QLatin1String("load-n"))
                opts.autosamplerQuantity = AutosamplerQuantity::LoadNewton;
            else if (v == QLatin1String("load-kg"))
                opts.autosamplerQuantity = AutosamplerQuantity::LoadKilogram;
            else if (v == QLatin1String("temp"))
                opts.autosamplerQuantity = AutosamplerQuantity::Temperature;
            else
                return fail(QStringLiteral("unknown quantity: ") + v);
        } else if (a == QLatin1String("--no-commandlog")) {
            opts.commandLog = false;
        } else if (a == QLatin1String("--no-autosampler")) {
            opts.autosampler = false;
        } else if (a == QLatin1String("--no-header")) {
            opts.headerLines = false;
        } else if (a == QLatin1String("--lf")) {
            opts.crlf = false;
        } else if (a == QLatin1String("--overlapping-jobs")) {
            opts.overlappingJobs = true;
        } else if (a == QLatin1String("--flush-air")) {
            opts.flushAir = true;
        } else if (a == QLatin1String("--error-logs")) {
            opts.errorLogs = true;
        } else if (a == QLatin1String("--error-log-dir")) {
            // Giving a folder also turns error logs on, so --error-logs is not needed as well.
            if (!next(opts.errorLogFolder))
                return fail(QStringLiteral("--error-log-dir needs a folder"));
            opts.errorLogs = true;
        } else if (a == QLatin1String("--xml")) {
            opts.xmlFiles = true;
        } else if (a == QLatin1String("--xml-dir")) {
            if (!next(opts.xmlFolder))
                return fail(QStringLiteral("--xml-dir needs a folder"));
            // Likewise, giving --xml-dir turns the XML files on.
            opts.xmlFiles = true;
        } else if (a == QLatin1String("--method")) {
            // Rejects an empty name and any name containing '/'.
            if (!next(opts.methodName) || opts.methodName.isEmpty() || opts.methodName.contains(QLatin1Char('/')))
                return fail(QStringLiteral("--method needs a plain name"));
        } else if (a == QLatin1String("--quiet")) {
            quiet = true;
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return fail(QStringLiteral("unexpected argument: ") + a);
        } else {
            folder = a;
        }
    }
    // The folder is the only required argument.
    if (folder.isEmpty())
        return fail(QStringLiteral("no output folder given"));

    // Any std::exception from generation, for example a folder that cannot be created, is reported
    // and gives exit code 1.
    try {
        const GeneratedRun run = generateRun(opts, folder);
        // The summary goes to stdout unless --quiet was given.
        if (!quiet)
            std::printf("%s: %lld files, %llu bytes, %lld lines per log, %lld missing seconds, %lld damaged values\n",
                        folder.toLocal8Bit().constData(), static_cast<long long>(run.files.size()),
                        static_cast<unsigned long long>(run.bytes), static_cast<long long>(run.linesPerSecondLog),
                        static_cast<long long>(run.missing.size()), static_cast<long long>(run.damagedValues));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "runscope-rungen: %s\n", e.what());
        return 1;
    }
    return 0;
}
