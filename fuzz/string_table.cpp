#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/text/stringtable.h"
#include "fuzz/fuzzsupport.h"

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
        file = PackXml(data + 1, size - 1);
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
