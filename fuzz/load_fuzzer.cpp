// Fuzzes the log readers through RunLoader::LoadRun: the input's first byte chooses the
// kind of log file and the load options, the rest becomes that file in a scratch run
// folder. Every kind the loader reads is reachable.

#include "loadhooks.h"
#include "rundata.h"
#include "runloader.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace runscope;
namespace fs = std::filesystem;

namespace {

struct Kind {
    const char *file;
    bool withPumpA; // a small valid "Pump A.txt" beside it (legacy set, flow-sensor data)
};

// Low three bits of the first byte.
constexpr Kind kKinds[8] = {
    {"Pump A.txt", false},   {"Pump S.txt", true},       {"Pump A2.txt", true},
    {"commandLog.txt", true}, {"corvane-halden-lens_1.txt", true}, {"Autosampler.txt", true},
    {"pressureALog.txt", false}, {"Pump B.txt", true},
};

constexpr const char kPumpA[] =
    "Date time\tDesired flow\tPressure\tFlow sensor\tForward flow\r\n"
    "2026-12-13 23:59:57.120\t100.000\t200.00\t99.500\t100.100\r\n"
    "2026-12-13 23:59:58.130\t100.000\t201.00\t99.600\t100.200\r\n"
    "2026-12-13 23:59:59.140\t100.000\t202.00\t99.700\t100.300\r\n"
    "2026-12-14 00:00:00.150\t100.000\t203.00\t99.800\t100.400\r\n"
    "2026-12-14 00:00:01.160\t100.000\t204.00\t99.900\t\r\n"
    "2026-12-14 00:00:02.170\t100.000\tn/a\t100.000\t100.600\r\n"
    "2026-12-14 00:00:03.180\t100.000\t206.00\t100.100\t100.700\r\n"
    "2026-12-14 00:00:05.190\t100.000\t207.00\t100.200\t100.800\r\n";

fs::path scratchFolder()
{
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    const fs::path folder = base / ("runscope-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

void writeFile(const fs::path &path, const char *data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const fs::path folder = scratchFolder();
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    const Kind &kind = kKinds[options & 7];
    const bool expert = options & 8;
    const PromptAnswer answer = (options & 16) ? PromptAnswer::Cancel : PromptAnswer::Ok;

    for (const auto &entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    if (kind.withPumpA)
        writeFile(folder / "Pump A.txt", kPumpA, sizeof kPumpA - 1);
    writeFile(folder / kind.file, reinterpret_cast<const char *>(data + 1), size - 1);

    RunData run;
    RecordingLoadHooks hooks(answer, expert);
    RunLoader(run, hooks).LoadRun(QString::fromStdString(folder.string()));
    // The loaded model must hold together: samples of a channel in reading order are
    // what drawing and the sample search rely on; nothing to check beyond not crashing
    // and sanitizer-clean behaviour, plus the slot invariant after a load.
    for (int c = 0; c < kChannelCount; ++c) {
        if (!run.hasSlot(c))
            std::abort();
    }
    return 0;
}
