/*
 * Writes the side files of a run: five current error logs, older copies of error.log and
 * protocol.log that are dated before the run, and two XML files. Each log goes through ErrorLog,
 * which pairs a TextFile with a RunClock built from the same options and records its path in the
 * caller's list as soon as the file has opened. The protocol log follows the schedule's step
 * starts, and the other lines come from the shared Prng. The draw order is: error.log, the older
 * copies, then the serial in configdump.xml. Every file is closed explicitly, so a write error
 * reaches the caller as an exception.
 */
#include "sidefiles.h"

#include "runclock.h"
#include "textbuffer.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <memory>

namespace runscope::rungen {

std::string localPath(const QString &folder, const QString &name)
{
    // QFile::encodeName gives the local 8-bit form of the path, which is what fopen in TextFile
    // expects.
    return QFile::encodeName(folder + QLatin1Char('/') + name).toStdString();
}

namespace {

void ensureFolder(const QString &folder)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot create " + QFile::encodeName(folder).toStdString());
}

// One error log: lines "date time<TAB>level<TAB>text".
class ErrorLog {
public:
    // The TextFile member is built first, so when opening throws, the path is never added to
    // `written`.
    ErrorLog(const RunOptions &opts, const QString &folder, const QString &name, QStringList &written)
        : m_file(localPath(folder, name), opts.crlf), m_clock(opts)
    {
        written.append(folder + QLatin1Char('/') + name);
    }

    void line(std::int64_t second, int millis, const char *level, const std::string &text)
    {
        m_clock.at(second);
        m_clock.writeDateTime(m_file, millis);
        m_file.tab();
        m_file.text(level);
        m_file.tab();
        m_file.text(text);
        m_file.endLine();
    }
    void close() { m_file.close(); }

private:
    TextFile m_file;
    RunClock m_clock;
};

// Two boot lines share one second and differ only in their milliseconds, 12 and 480.
void boot(ErrorLog &log, std::int64_t second)
{
    log.line(second, 12, "INFO", "Booting VIREO-LC controller, firmware 4.2.1");
    log.line(second, 480, "INFO", "Booting done, 16 devices found");
}

// An older copy covers a day before the run: its seconds are negative run seconds.
void olderCopy(const RunOptions &opts, const QString &folder, const QString &name, int daysBack, Prng &random,
               QStringList &written)
{
    ErrorLog log(opts, folder, name, written);
    // A copy daysBack days old starts at -86400 * daysBack. With daysBack 2, base is -172800 and
    // the 20 lines fall 1800 s apart plus up to 900 s of jitter, starting 60 s after base.
    const std::int64_t base = -86400LL * daysBack;
    boot(log, base);
    for (int i = 0; i < 20; ++i) {
        const std::int64_t s = base + 60 + i * 1800 + random.range(0, 900);
        switch (random.range(0, 3)) {
        case 0:
            log.line(s, static_cast<int>(random.range(0, 999)), "ERROR", "Pump B: pressure sensor timeout");
            break;
        case 1:
            log.line(s, static_cast<int>(random.range(0, 999)), "INFO", "ErrorStream line: 0 bytes pending");
            break;
        case 2:
            log.line(s, static_cast<int>(random.range(0, 999)), "WARN", "Invalid vial position P2-H13, skipped");
            break;
        default:
            log.line(s, static_cast<int>(random.range(0, 999)), "INFO", "Method step finished");
            break;
        }
    }
    log.close();
}

} // namespace

QStringList writeErrorLogs(const RunOptions &opts, const Schedule &schedule, const QString &folder, Prng &random)
{
    ensureFolder(folder);
    QStringList written;
    const std::int64_t duration = opts.durationSeconds;

    {
        ErrorLog log(opts, folder, QStringLiteral("error.log"), written);
        boot(log, 0);
        // The first entry falls between 300 and 900 s, and later entries follow at random gaps of
        // 900 to 5400 s. A run shorter than the first entry gets only the boot lines.
        for (std::int64_t s = 300 + random.range(0, 600); s < duration; s += random.range(900, 5400)) {
            const int ms = static_cast<int>(random.range(0, 999));
            switch (random.range(0, 4)) {
            case 0:
                log.line(s, ms, "ERROR", "Pump B: pressure sensor timeout, retrying");
                break;
            case 1:
                log.line(s, ms, "INFO", "ErrorStream line: reconnect of the autosampler channel");
                break;
            case 2:
                log.line(s, ms, "ERROR", "ErrorStream line: Error <E17> & abort of the injection");
                break;
            case 3:
                log.line(s, ms, "WARN", "Exception in worker thread: TimeoutException at step 'Wash'");
                break;
            default:
                log.line(s, ms, "WARN", "Invalid parameter 'B end' > 100 %, clamped");
                break;
            }
        }
        log.close();
    }
    {
        // protocol.log: one line per job event and a heartbeat per minute, so a long run
        // gives a file past the pages' 10000-line window.
        ErrorLog log(opts, folder, QStringLiteral("protocol.log"), written);
        boot(log, 0);
        std::size_t next = 0;
        // Before each heartbeat, the steps that started earlier are logged at their own start
        // seconds, so the lines stay in time order. A one-hour run gets 59 heartbeats, from 60 to
        // 3540, and steps that start at or after the last heartbeat are not logged.
        for (std::int64_t s = 60; s < duration; s += 60) {
            while (next < schedule.steps.size() && schedule.steps[next].start < s) {
                const MethodStep &step = schedule.steps[next++];
                log.line(step.start, 5, "INFO", "Job '" + step.job + "' started");
            }
            log.line(s, 900, "INFO", "Heartbeat: controller alive");
        }
        log.close();
    }
    {
        ErrorLog log(opts, folder, QStringLiteral("errorServer.log"), written);
        log.line(0, 100, "INFO", "Server started on port 5025");
        if (duration > 120)
            log.line(120, 250, "ERROR", "Client 192.168.1.20 closed the connection unexpectedly");
        log.close();
    }
    {
        ErrorLog log(opts, folder, QStringLiteral("unhandleerrors.log"), written);
        // The file is created even for short runs, so runs of 1800 s or less get an empty
        // unhandleerrors.log.
        if (duration > 1800)
            log.line(1800, 3, "FATAL", "Unhandled exception: access violation in module pumpctl.dll");
        log.close();
    }
    {
        ErrorLog log(opts, folder, QStringLiteral("message.log"), written);
        log.line(0, 40, "INFO", "Operator logged in");
        // The closing line sits on the last run second. For a run of length zero it clamps to
        // second 0.
        log.line(duration > 0 ? duration - 1 : 0, 40, "INFO", "Run finished, data saved");
        log.close();
    }

    const QDate start(opts.startYear, opts.startMonth, opts.startDay);
    // The dated copies are error.log.<date> for two days and one day before the start date,
    // counted back with QDate so month and year boundaries are handled.
    for (int daysBack : {2, 1}) {
        const QString tag = start.addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd"));
        olderCopy(opts, folder, QStringLiteral("error.log.") + tag, daysBack, random, written);
    }
    // The number in the name is also the age in days, so protocol.log.10 covers a day ten days
    // before the run.
    for (int n : {1, 2, 10})
        olderCopy(opts, folder, QStringLiteral("protocol.log.") + QString::number(n), n, random, written);
    return written;
}

QStringList writeXmlFiles(const RunOptions &opts, const Schedule &schedule, const QString &folder, Prng &random)
{
    ensureFolder(folder);
    QStringList written;
    {
        const QString name = opts.methodName + QStringLiteral(".xml");
        TextFile out(localPath(folder, name), opts.crlf);
        written.append(folder + QLatin1Char('/') + name);
        auto line = [&](const std::string &text) {
            out.text(text);
            out.endLine();
        };
        line("<batch>");
        line("  <name>" + opts.methodName.toStdString() + "</name>");
        // The ampersand is written as the XML entity so the file stays well formed.
        line("  <operator>lab &amp; service</operator>");
        line("  <injection volume=\"1.00\" unit=\"ul\"/>");
        // The steps of the first cycle describe the method.
        int index = 1;
        // The listing stops at an Equilibrate step that is not the first entry, so it describes a
        // single cycle.
        for (const MethodStep &step : schedule.steps) {
            if (index > 1 && step.job == "Equilibrate")
                break;
            line("  <step index=\"" + std::to_string(index++) + "\" job=\"" + step.job + "\" duration=\"" +
                 std::to_string(step.end - step.start) + "\" flow=\"" + fixedText(step.flow, 0) + "\" bStart=\"" +
                 fixedText(step.bStart * 100, 1) + "\" bEnd=\"" + fixedText(step.bEnd * 100, 1) + "\"/>");
        }
        line("</batch>");
        out.close();
    }
    {
        TextFile out(localPath(folder, QStringLiteral("configdump.xml")), opts.crlf);
        written.append(folder + QStringLiteral("/configdump.xml"));
        auto line = [&](const std::string &text) {
            out.text(text);
            out.endLine();
        };
        line("<configuration>");
        // The serial draws one number from the shared Prng, so it follows the same seed as the
        // logs.
        line("  <instrument model=\"VIREO-LC\" serial=\"" + std::to_string(7000 + random.range(100, 999)) + "\"/>");
        for (const char *pump : {"Pump A", "Pump B", "Pump S"})
            line(std::string("  <device name=\"") + pump + "\" type=\"nano\" maxPressure=\"400\" unit=\"bar\"/>");
        line("  <device name=\"Flow sensor A\" range=\"1500\" unit=\"nl/min\"/>");
        line("  <device name=\"Flow sensor B\" range=\"1500\" unit=\"nl/min\"/>");
        line("  <device name=\"Autosampler\" trays=\"2\" cooling=\"on\"/>");
        line("  <accessory name=\"halden-vireo-spray\"/>");
        line("  <accessory name=\"column-heating\" setpoint=\"45\" unit=\"C\"/>");
        line("</configuration>");
        out.close();
    }
    return written;
}

} // namespace runscope::rungen
