#include <cstdint>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/settingsfile.h"
#include "fuzz/fuzzsupport.h"

// The settings loader on the fuzzer's bytes, as they come or packed behind a "ZXML" header (first byte odd), so
// that the XML reached through the packing is fuzzed as well as the packing itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    if (size > 0 && (data[0] & 1)) {
        const std::vector<std::uint8_t> packed = PackXml(data + 1, size - 1);
        LoadSettingsFromBuffer(packed.data(), packed.size());
    } else {
        LoadSettingsFromBuffer(data, size);
    }
    ClearSettings();
    return 0;
}
