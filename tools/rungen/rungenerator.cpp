/*
 * Builds a synthetic run folder. Writer::run plans the schedule, chooses missing seconds, opens
 * the files of the chosen set and picks damaged values. It then steps the Instrument once per run
 * second, writing legacy and/or new logs, and writes the command log. After closing those files it
 * optionally writes error logs and XML, and totals the byte sizes. Each concern draws from its own
 * Prng, seeded through streamSeed. The order matters: chooseDamage needs m_missing, and value()
 * consumes the damage list in the exact order the lines are written.
 */
#include "rungenerator.h"

#include "instrument.h"
#include "prng.h"
#include "runclock.h"
#include "schedule.h"
#include "sidefiles.h"
#include "textbuffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <tuple>

namespace runscope::rungen {

namespace {

// Independent random streams, so switching one file on or off leaves the others' bytes alone.
enum Stream : std::uint64_t {
    // Stream ids count up consecutively from here. Each one seeds a separate Prng.
    kPlan = 0x1001,
    kInstrument,
    kTiming,
    kGaps,
    kDamage,
    kCommandMillis,
    kErrorLogs,
    kXml,
};

std::uint64_t streamSeed(std::uint64_t seed, Stream stream)
{
    // The stream id sits in the high bits, so each stream gets a different seed from the same user
    // seed.
    return seed * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(stream) << 32);
}

// Pump logs whose value columns may be damaged: index into the table below.
enum PumpFile { kPumpA, kPumpB, kPumpSample, kPumpFileCount };

// Sorting by second, then file, then column matches the order writeLegacySecond emits values, so
// value() can walk the sorted list with one cursor.
struct Damage {
    std::int64_t second;
    int file;
    int column; // 2..5
    bool operator<(const Damage &o) const
    {
        return std::tie(second, file, column) < std::tie(o.second, o.file, o.column);
    }
};

// Texts are cycled by damage ordinal: the sixth damaged value gets the first text again.
constexpr const char *kDamageTexts[] = {"n/a", "---", "#####", "nan?", "1.2.3"};

// Seconds without a line: gaps of 1 to 30 s, never among the first seven seconds (the
// sampling check skips those) and never the last one (so the span stays the run's).
std::vector<std::uint8_t> chooseMissing(std::int64_t duration, std::int64_t wanted, Prng &random)
{
    // One flag per run second. A negative duration gives an empty vector.
    std::vector<std::uint8_t> missing(static_cast<std::size_t>(std::max<std::int64_t>(duration, 0)), 0);
    // For a 100 s run, gaps may use seconds 7..98, which is 92 seconds. Second 99 is always
    // written. If the run is shorter than 9 s the range is empty, `remaining` is 0 and the loop
    // never runs.
    const std::int64_t first = 7, last = duration - 2; // inclusive range gaps may use
    std::int64_t remaining = std::min(wanted, std::max<std::int64_t>(0, last - first + 1));
    std::int64_t attempts = 0;
    while (remaining > 0) {
        // A gap never exceeds `remaining`, so the total never overshoots. After 2000 collisions,
        // only single seconds are tried.
        const std::int64_t length = attempts > 2000 ? 1 : random.range(1, std::min<std::int64_t>(remaining, 30));
        // Keeps the whole gap inside the range: with length 30 and last 98, start is at most 69.
        const std::int64_t start = random.range(first, last - length + 1);
        bool free = true;
        for (std::int64_t s = start; s < start + length && free; ++s)
            free = !missing[static_cast<std::size_t>(s)];
        if (!free) {
            // `remaining` never exceeds the free seconds in range, so this ascending fill drives
            // it to zero and ends the loop.
            if (++attempts > 100000) { // nearly full: take the free seconds in order
                for (std::int64_t s = first; s <= last && remaining > 0; ++s) {
                    if (!missing[static_cast<std::size_t>(s)]) {
                        missing[static_cast<std::size_t>(s)] = 1;
                        --remaining;
                    }
                }
            }
            continue;
        }
        for (std::int64_t s = start; s < start + length; ++s)
            missing[static_cast<std::size_t>(s)] = 1;
        remaining -= length;
    }
    return missing;
}

class Writer {
public:
    Writer(const RunOptions &opts, const QString &folder) : m_spec(opts), m_folder(folder), m_clock(opts) {}

    GeneratedRun run()
    {
        // mkpath also creates missing parents. The exception reaches main.
        if (!QDir().mkpath(m_folder))
            throw std::runtime_error("cannot create " + QFile::encodeName(m_folder).toStdString());
        Prng planRandom(streamSeed(m_spec.seed, kPlan));
        m_schedule = planRun(m_spec, planRandom);

        Prng gapRandom(streamSeed(m_spec.seed, kGaps));
        m_missing = chooseMissing(m_spec.durationSeconds, m_spec.missingSeconds, gapRandom);
        // Missing seconds are reported in ascending order.
        for (std::size_t s = 0; s < m_missing.size(); ++s)
            if (m_missing[s])
                m_result.missing.push_back(static_cast<std::int64_t>(s));
        openFiles();
        chooseDamage();
        writeSeconds();
        // Only the legacy and both sets get a command log. open() adds it to m_files, so the close
        // loop below also covers it.
        if (m_spec.commandLog && legacy())
            writeCommandLog();
        for (auto &file : m_files)
            file->close();

        if (m_spec.errorLogs) {
            Prng random(streamSeed(m_spec.seed, kErrorLogs));
            const QString folder = m_spec.errorLogFolder.isEmpty() ? m_folder : m_spec.errorLogFolder;
            m_result.files += writeErrorLogs(m_spec, m_schedule, folder, random);
        }
        if (m_spec.xmlFiles) {
            Prng random(streamSeed(m_spec.seed, kXml));
            // By default the XML goes into the directory that contains the run folder.
            const QString folder = m_spec.xmlFolder.isEmpty() ? QFileInfo(m_folder).absolutePath() : m_spec.xmlFolder;
            m_result.files += writeXmlFiles(m_spec, m_schedule, folder, random);
        }
        // Sizes are read from disk after closing, and include the error-log and XML files.
        for (const QString &path : std::as_const(m_result.files))
            m_result.bytes += static_cast<std::uint64_t>(QFileInfo(path).size());
        return m_result;
    }

private:
    bool legacy() const { return m_spec.fileSet != FileSet::New; }
    // FileSet::Both makes both legacy() and newSet() true.
    bool newSet() const { return m_spec.fileSet != FileSet::Legacy; }

    TextFile *open(const QString &name)
    {
        m_files.push_back(std::make_unique<TextFile>(localPath(m_folder, name), m_spec.crlf));
        // The recorded path is folder + '/' + name, built separately from the path passed to
        // TextFile.
        m_result.files.append(m_folder + QLatin1Char('/') + name);
        return m_files.back().get();
    }

    // Pump and temperature headings obey --no-header. The autosampler heading is written
    // unconditionally in openFiles.
    void heading(TextFile *file, const char *text)
    {
        if (m_spec.headerLines) {
            file->text(text);
            file->endLine();
        }
    }

    void openFiles()
    {
        if (newSet()) {
            // The order here must match the values array in writeNewSecond, which is indexed the
            // same way.
            static constexpr const char *kNames[] = {
                "pressureALog.txt",    "pressureBLog.txt",  "pressureSampleLog.txt", "flowADesiredLog.txt",
                "flowBDesiredLog.txt", "flowSampleLog.txt", "flowAForwardLog.txt",   "flowBForwardLog.txt",
                "flowARealLog.txt",    "flowBRealLog.txt"};
            for (const char *name : kNames)
                m_newLogs.push_back(open(QLatin1String(name)));
        }
        if (!legacy())
            return;
        static constexpr const char *kFourValueHeading =
            "Date time\tDesired flow [nl/min]\tPressure [bar]\tFlow sensor [nl/min]\tForward flow [nl/min]";
        m_pump[kPumpA] = open(QStringLiteral("Pump A.txt"));
        heading(m_pump[kPumpA], kFourValueHeading);
        m_pump[kPumpB] = open(QStringLiteral("Pump B.txt"));
        heading(m_pump[kPumpB], kFourValueHeading);
        // For Temperature, m_pump[kPumpSample] stays null. For the other choices, m_temperature
        // stays null. The write code tests these pointers.
        switch (m_spec.samplePump) {
        case SamplePump::PumpS:
            m_pump[kPumpSample] = open(QStringLiteral("Pump S.txt"));
            heading(m_pump[kPumpSample], "Date time\tDesired flow [nl/min]\tPressure [bar]\tForward flow [nl/min]");
            break;
        case SamplePump::PumpA2:
            m_pump[kPumpSample] = open(QStringLiteral("Pump A2.txt"));
            heading(m_pump[kPumpSample], "Date time\tDesired flow [nl/min]\tPressure [bar]");
            break;
        case SamplePump::Temperature: {
            char name[64];
            // The name carries the start date as eight zero-padded digits.
            std::snprintf(name, sizeof name, "corvane-halden-lens_%04d%02d%02d.txt", m_spec.startYear,
                          m_spec.startMonth, m_spec.startDay);
            m_temperature = open(QLatin1String(name));
            heading(m_temperature, "time\tColumn [C]\tAmbient [C]\tLens [C]");
            break;
        }
        }
        if (m_spec.autosampler) {
            m_autosampler = open(QStringLiteral("Autosampler.txt"));
            switch (m_spec.autosamplerQuantity) {
            case AutosamplerQuantity::LoadNewton:
                m_autosampler->text("Date time\tNeedle load [N]");
                break;
            case AutosamplerQuantity::LoadKilogram:
                m_autosampler->text("Date time\tNeedle load [kg]");
                break;
            case AutosamplerQuantity::Temperature:
                m_autosampler->text("Date time\tTray temp [C]");
                break;
            }
            m_autosampler->endLine();
        }
    }

    // Value columns whose damage still loads as a gap: all of Pump A and B, all of Pump S,
    // the desired flow of Pump A2.
    void chooseDamage()
    {
        if (!legacy() || m_spec.damagedValues <= 0 || m_spec.durationSeconds <= 0)
            return;
        std::vector<std::pair<int, int>> columns; // (file, column)
        // Pump A and B each contribute columns 2..5, which makes 8 candidates.
        for (int c = 2; c <= 5; ++c) {
            columns.emplace_back(kPumpA, c);
            columns.emplace_back(kPumpB, c);
        }
        if (m_spec.samplePump == SamplePump::PumpS)
            for (int c = 2; c <= 4; ++c)
                columns.emplace_back(kPumpSample, c);
        // Pump S adds 3 more columns, Pump A2 adds 1, and the temperature log adds none.
        if (m_spec.samplePump == SamplePump::PumpA2)
            columns.emplace_back(kPumpSample, 2);
        const std::int64_t present = std::count(m_missing.begin(), m_missing.end(), 0);
        // Caps the request at the number of distinct cells that exist. With 10 present seconds and
        // Pump A2, that is 10 × 9 = 90, so the loop can always finish.
        const std::int64_t wanted =
            std::min<std::int64_t>(m_spec.damagedValues, present * static_cast<std::int64_t>(columns.size()));
        Prng random(streamSeed(m_spec.seed, kDamage));
        std::set<Damage> chosen;
        while (static_cast<std::int64_t>(chosen.size()) < wanted) {
            // Repeated picks collapse in the set, so the loop runs until the count of distinct
            // cells is reached. Missing seconds are redrawn, because no line is written for them.
            const std::int64_t s = random.range(0, m_spec.durationSeconds - 1);
            if (m_missing[static_cast<std::size_t>(s)])
                continue;
            const auto &[file, column] =
                columns[static_cast<std::size_t>(random.range(0, static_cast<std::int64_t>(columns.size()) - 1))];
            chosen.insert({s, file, column});
        }
        m_damage.assign(chosen.begin(), chosen.end());
        // Reports the capped count, not the requested one.
        m_result.damagedValues = wanted;
    }

    void value(TextFile *out, double v, int decimals, std::int64_t second, int file, int column)
    {
        // Only the front entry needs checking, because m_damage is sorted in write order.
        if (m_nextDamage < m_damage.size()) {
            const Damage &d = m_damage[m_nextDamage];
            if (d.second == second && d.file == file && d.column == column) {
                out->text(kDamageTexts[m_nextDamage % std::size(kDamageTexts)]);
                ++m_nextDamage;
                return;
            }
        }
        out->fixed(v, decimals);
    }

    void writeSeconds()
    {
        // Holds a reference to m_schedule.steps, which lives as long as the Writer.
        Instrument instrument(m_schedule.steps, streamSeed(m_spec.seed, kInstrument));
        Prng timing(streamSeed(m_spec.seed, kTiming));
        // Each logger writes at its own offset within the second, with a little jitter;
        // offsets stay below 500 ms so rounding never moves a line into the next second.
        std::array<int, 16> offsets{};
        // Indices 0–4 are the legacy loggers and 5–14 the new logs. Offsets 40..420 plus jitter of
        // ±30 stay within 10..450, inside the clamp.
        for (int &o : offsets)
            o = static_cast<int>(timing.range(40, 420));
        auto millis = [&](int logger) {
            return std::clamp(offsets[static_cast<std::size_t>(logger)] + static_cast<int>(timing.range(-30, 30)), 0,
                              460);
        };

        for (std::int64_t s = 0; s < m_spec.durationSeconds; ++s) {
            // Stepped before the missing check, so the simulation stays continuous across gaps and
            // its random draws do not depend on them.
            const InstrumentState &state = instrument.step(s);
            if (m_missing[static_cast<std::size_t>(s)])
                continue;
            // Counts written seconds. Every per-second log gets exactly this many data lines.
            ++m_result.linesPerSecondLog;
            m_clock.at(s);
            if (legacy())
                writeLegacySecond(s, state, millis);
            if (newSet())
                writeNewSecond(state, millis);
        }
    }

    template <typename Millis> void writeLegacySecond(std::int64_t s, const InstrumentState &state, Millis &millis)
    {
        const PumpReading *readings[] = {&state.pumpA, &state.pumpB};
        // f doubles as the index into readings, because kPumpA is 0 and kPumpB is 1.
        for (int f = kPumpA; f <= kPumpB; ++f) {
            TextFile *out = m_pump[f];
            const PumpReading &p = *readings[f];
            m_clock.writeDateTime(*out, millis(f));
            out->tab();
            value(out, p.desiredFlow, 3, s, f, 2);
            out->tab();
            value(out, p.pressure, 2, s, f, 3);
            out->tab();
            value(out, p.sensorFlow, 3, s, f, 4);
            out->tab();
            value(out, p.forwardFlow, 3, s, f, 5);
            out->endLine();
        }
        if (TextFile *out = m_pump[kPumpSample]) {
            m_clock.writeDateTime(*out, millis(2));
            out->tab();
            value(out, state.pumpS.desiredFlow, 3, s, kPumpSample, 2);
            out->tab();
            value(out, state.pumpS.pressure, 2, s, kPumpSample, 3);
            // Pump A2 lines hold only desired flow and pressure. That is why chooseDamage offers
            // only column 2 for it.
            if (m_spec.samplePump == SamplePump::PumpS) {
                out->tab();
                value(out, state.pumpS.forwardFlow, 3, s, kPumpSample, 4);
            }
            out->endLine();
        }
        if (TextFile *out = m_temperature) {
            // The temperature log has a time with no date, and its values are never damaged.
            out->clock(m_clock.hour, m_clock.minute, m_clock.secondOfMinute, millis(3));
            for (double t : state.temperature) {
                out->tab();
                out->fixed(t, 2);
            }
            out->endLine();
        }
        if (TextFile *out = m_autosampler) {
            m_clock.writeDateTime(*out, millis(4));
            out->tab();
            switch (m_spec.autosamplerQuantity) {
            case AutosamplerQuantity::LoadNewton:
                out->fixed(state.autosamplerLoadNewton, 3);
                break;
            case AutosamplerQuantity::LoadKilogram:
                // Newtons to kilograms: 24 N gives 2.4473 kg.
                out->fixed(state.autosamplerLoadNewton / 9.80665, 4);
                break;
            case AutosamplerQuantity::Temperature:
                out->fixed(state.autosamplerTemperature, 2);
                break;
            }
            out->endLine();
        }
    }

    template <typename Millis> void writeNewSecond(const InstrumentState &state, Millis &millis)
    {
        // Same order as kNames in openFiles.
        const double values[] = {state.pumpA.pressure,    state.pumpB.pressure,    state.pumpS.pressure,
                                 state.pumpA.desiredFlow, state.pumpB.desiredFlow, state.pumpS.desiredFlow,
                                 state.pumpA.forwardFlow, state.pumpB.forwardFlow, state.pumpA.sensorFlow,
                                 state.pumpB.sensorFlow};
        for (std::size_t i = 0; i < m_newLogs.size(); ++i) {
            TextFile *out = m_newLogs[i];
            out->clock(m_clock.hour, m_clock.minute, m_clock.secondOfMinute, millis(5 + static_cast<int>(i)));
            out->tab();
            // The first three logs hold pressures with 2 decimals. The flows get 3.
            out->fixed(values[i], i < 3 ? 2 : 3);
            out->endLine();
        }
    }

    void writeCommandLog()
    {
        TextFile *out = open(QStringLiteral("commandLog.txt"));
        std::vector<LogEvent> events = m_schedule.events;
        // A stable sort keeps the planned order of events that share a second.
        std::stable_sort(events.begin(), events.end(),
                         [](const LogEvent &a, const LogEvent &b) { return a.second < b.second; });
        Prng random(streamSeed(m_spec.seed, kCommandMillis));
        std::vector<int> millis;
        for (std::size_t i = 0; i < events.size();) {
            std::size_t j = i;
            while (j < events.size() && events[j].second == events[i].second)
                ++j;
            // Once one group reaches the run length, every later group does too, because the
            // events are sorted.
            if (events[i].second >= m_spec.durationSeconds)
                break;
            // Rising milliseconds within the second keep the planned order.
            millis.clear();
            for (std::size_t k = i; k < j; ++k)
                millis.push_back(static_cast<int>(random.range(0, 999)));
            // One sorted millisecond per event, so the times rise with the planned order. Equal
            // draws give equal times.
            std::sort(millis.begin(), millis.end());
            // Safe to move the clock here, because writeSeconds has already finished with it.
            m_clock.at(events[i].second);
            for (std::size_t k = i; k < j; ++k) {
                m_clock.writeDateTime(*out, millis[k - i]);
                out->tab();
                out->text(events[k].text);
                out->endLine();
                ++m_result.commandLogLines;
            }
            i = j;
        }
    }

    // Reference to the caller's options, which outlive the Writer inside generateRun.
    const RunOptions &m_spec;
    QString m_folder;
    RunClock m_clock;
    Schedule m_schedule;
    std::vector<std::uint8_t> m_missing;
    std::vector<Damage> m_damage;
    std::size_t m_nextDamage = 0;
    std::vector<std::unique_ptr<TextFile>> m_files;
    std::vector<TextFile *> m_newLogs;
    // Indexed by PumpFile.
    TextFile *m_pump[kPumpFileCount] = {nullptr, nullptr, nullptr};
    TextFile *m_temperature = nullptr;
    TextFile *m_autosampler = nullptr;
    GeneratedRun m_result;
};

} // namespace

GeneratedRun generateRun(const RunOptions &opts, const QString &folder)
{
    // The Writer is temporary. Any exception from run() propagates to the caller.
    GeneratedRun result = Writer(opts, folder).run();
    return result;
}

} // namespace runscope::rungen
