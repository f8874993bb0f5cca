#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/settingsfile.h"

// The settings loader on the fuzzer's bytes, as they come or packed behind a "ZXML" header (first byte odd), so
// that the XML reached through the packing is fuzzed as well as the packing itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    if (size > 0 && (data[0] & 1)) {
        uLongf packedSize = compressBound(size - 1);
        std::vector<std::uint8_t> packed(12 + packedSize);
        if (compress(packed.data() + 12, &packedSize, data + 1, size - 1) != Z_OK) return 0;
        packed.resize(12 + packedSize);
        const std::uint32_t header[2] = {static_cast<std::uint32_t>(packedSize), static_cast<std::uint32_t>(size - 1)};
        std::memcpy(packed.data(), "ZXML", 4);
        for (int h = 0; h < 2; ++h) {
            for (int b = 0; b < 4; ++b) packed[4 + h * 4 + b] = static_cast<std::uint8_t>(header[h] >> (8 * b));
        }
        LoadSettingsFromBuffer(packed.data(), packed.size());
    } else {
        LoadSettingsFromBuffer(data, size);
    }
    ClearSettings();
    return 0;
}
