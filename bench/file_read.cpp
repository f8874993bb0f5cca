/*
 * Times reading the same 4 MB through the engine's file calls, from a loose file and from an
 * archive entry, so that the two rates can be compared. The first benchmark to run builds the data
 * in a temporary folder and makes that the working folder; later runs reuse it until the program
 * exits. A failed open or a wrong byte count is reported as an error.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file/file.h"
#include "core/file/filenames.h"
#include "tests/host/os/tempfolder.h"
#include "tools/common/vtpwriter.h"

namespace {

constexpr std::uint32_t kEntrySize = 4 << 20;

// A working folder whose assets hold the same 4 MB once as a loose file and once inside an archive.
class Assets {
public:
    Assets() {
        if (root_.empty()) std::abort();
        old_ = std::filesystem::current_path();
        std::filesystem::create_directories(root_ + "/assets");
        std::filesystem::current_path(root_);

        std::string bytes(kEntrySize, '\0');
        // The product wraps at 32 bits and its top byte is kept: i = 1 gives 0x9E, i = 2 gives
        // 0x3C.
        for (std::uint32_t i = 0; i < kEntrySize; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        std::ofstream(root_ + "/assets/loose.bin", std::ios::binary) << bytes;

        std::ofstream(root_ + "/assets/data.vtp", std::ios::binary) << vtp::Build({{"packed.bin", bytes}});

        TS50::InitFileSystem();
    }
    ~Assets() {
        TS50::ClearFileTable();
        std::filesystem::current_path(old_);
    }

private:
    host_test::TempFolder temp_;  // removed once the working folder is restored
    const std::string root_ = temp_.path();
    std::filesystem::path old_;
};

Assets& SharedAssets() {
    static Assets assets;
    return assets;
}

// Opens the name, reads it whole in chunks of the benchmark's argument, closes it.
void ReadWhole(benchmark::State& state, const char* name) {
    // Must precede the open: the first call writes the files and starts the file system, outside
    // the timed loop.
    SharedAssets();
    const auto chunk = static_cast<std::uint32_t>(state.range(0));
    std::vector<char> buffer(chunk);
    for (auto _ : state) {
        TS50::TFile* file = TS50::FileOpen(name, TS50::kFileRead);
        if (!file) {
            state.SkipWithError("open failed");
            break;
        }
        // Reading ends at the first 0 returned; with full reads, 64 KB chunks take 64 calls and
        // one more.
        std::uint64_t total = 0;
        while (std::uint32_t got = TS50::FileRead(file, buffer.data(), chunk)) total += got;
        TS50::FileClose(file);
        if (total != kEntrySize) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kEntrySize);
}

void BM_ArchiveEntry(benchmark::State& state) { ReadWhole(state, "packed.bin"); }
void BM_LooseFile(benchmark::State& state) { ReadWhole(state, "loose.bin"); }

BENCHMARK(BM_ArchiveEntry)->Arg(64 << 10)->Arg(kEntrySize);
BENCHMARK(BM_LooseFile)->Arg(64 << 10)->Arg(kEntrySize);

}  // namespace
