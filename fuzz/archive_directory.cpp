/*
 * Runs the archive reader on arbitrary bytes through a real file. The entries are collected in a
 * local table and copied to the global one so that they can be opened by name; the global table is
 * emptied before and after, so no run sees another's entries.
 */
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/archive.h"
#include "core/file/file.h"
#include "core/file/filenames.h"

// An archive of the fuzzer's bytes mounted from disk, then every entry it registered opened and read whole.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    // Built once per process; the process id keeps parallel runs from writing the same file.
    static const std::string path = [] {
        InitDebugLog(nullptr);
        const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return std::string(folder) + "/fuzz_archive_" + std::to_string(getpid()) + ".vtp";
    }();
    // Mode wb truncates, so no bytes of a longer earlier input remain.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    TFileTable table;
    OpenArchive(table, TString(("::" + path).c_str()));
    ClearFileTable();
    for (const auto& [name, locator] : table) FileTable()[name] = locator;
    for (const auto& entry : table) {
        TFile body;
        if (!body.Open(entry.first, kFileRead)) continue;
        std::string bytes(body.Size(), '\0');
        body.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    ClearFileTable();
    return 0;
}
