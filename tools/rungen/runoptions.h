#pragma once
// What a generated run looks like. Every field has a sensible default, so a default
// RunOptions is a one-hour legacy run with Pump S, a command log and an autosampler log.

#include <QString>

#include <cstdint>

namespace runscope::rungen {

enum class FileSet {
    Legacy, // "Pump A.txt", "Pump B.txt", sample pump or temperature log, command log, autosampler
    New,    // the ten two-column logs ("pressureALog.txt" ...)
    Both,   // both sets in one folder
};

// What the legacy set carries beside pumps A and B.
enum class SamplePump {
    PumpS,       // "Pump S.txt": desired flow, pressure, forward flow
    PumpA2,      // "Pump A2.txt": desired flow, pressure
    Temperature, // no sample pump: a "corvane-halden-lens....txt" temperature log
};

enum class AutosamplerQuantity { LoadNewton, LoadKilogram, Temperature };

struct RunOptions {
    std::uint64_t seed = 1;
    std::int64_t durationSeconds = 3600; // one line per second in every per-second log
    int startSecondOfDay = 8 * 3600;     // time of day of the first line
    int startYear = 2026, startMonth = 12, startDay = 13;

    FileSet fileSet = FileSet::Legacy;
    SamplePump samplePump = SamplePump::PumpS;
    bool commandLog = true;
    bool autosampler = true;
    AutosamplerQuantity autosamplerQuantity = AutosamplerQuantity::LoadNewton;
    bool overlappingJobs = false; // side jobs running beside the method steps
    bool flushAir = false;        // a "flush air" procedure with script output first
    bool errorLogs = false;       // error.log & co. with older copies
    bool xmlFiles = false;        // a method XML file and "configdump.xml"
    QString methodName = QStringLiteral("PeptideMap");
    // Where error logs and XML files go; empty: error logs into the run folder, XML files
    // beside the run folder (its parent), where the program looks for them.
    QString errorLogFolder;
    QString xmlFolder;

    // Seconds without any line in the per-second logs (a stalled logger), in gaps.
    std::int64_t missingSeconds = 0;
    // Value columns of the pump logs replaced by texts that do not convert ("n/a" ...);
    // only columns that load as gaps, never ones that stop a file.
    std::int64_t damagedValues = 0;

    bool headerLines = true; // column headings as the first line of the legacy logs
    bool crlf = true;        // the instrument writes CR LF
};

} // namespace runscope::rungen
