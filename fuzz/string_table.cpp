#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/text/stringtable.h"

// A string file from the fuzzer's bytes, as they come or packed behind a "ZXML" header (first byte odd), loaded
// into a table and merged into it again; the Flash host's strings are gathered and they and the seeds' labels
// looked up with arguments that hold escapes of their own. Seeds: fuzz_seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    if (size == 0) return 0;
    std::vector<std::uint8_t> file;
    if (data[0] & 1) {
        uLongf packedSize = compressBound(size - 1);
        file.resize(12 + packedSize);
        if (compress(file.data() + 12, &packedSize, data + 1, size - 1) != Z_OK) return 0;
        file.resize(12 + packedSize);
        const std::uint32_t header[2] = {static_cast<std::uint32_t>(packedSize), static_cast<std::uint32_t>(size - 1)};
        std::memcpy(file.data(), "ZXML", 4);
        for (int h = 0; h < 2; ++h) {
            for (int b = 0; b < 4; ++b) file[4 + h * 4 + b] = static_cast<std::uint8_t>(header[h] >> (8 * b));
        }
    } else {
        file.assign(data + 1, data + size);
    }
    RegisterMemoryFile("fuzz/strings.xml", file.data(), static_cast<std::uint32_t>(file.size()));

    TStringTable table;
    if (table.Load("fuzz/strings.xml")) {
        table.LoadFile("fuzz/strings.xml");
        std::map<TString, TString> flash;
        table.GetFlashStrings(flash);
        for (const auto& entry : flash) table.GetString(entry.first, "%1%", "%%");
        // The seeds' labels.
        for (const char* label : {"a", "b", "greeting", "nested", "FLASH_title", "flash1_2", "missing"})
            table.GetString(label, "%1%", "%%", "%greeting%", "50%", "\xC3\xA9");
    }
    RegisterMemoryFile("fuzz/strings.xml", nullptr, 0);
    return 0;
}
