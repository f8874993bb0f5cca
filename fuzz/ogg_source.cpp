#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/debuglog.h"
#include "core/sound/oggdatasource.h"
#include "fuzz/oggpages.h"

// The Ogg Vorbis source over the fuzzer's bytes as an in-memory file: opened, read through in the spooler's
// steps into blocks of exactly the size asked (so a write past one shows under the sanitizer), read again after a
// seek and past its end, and, when short, held whole as PCM. The pages' checksums are mended first. Seeds:
// assets/sounds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    const std::vector<std::uint8_t> file = WithOggPageChecksums(data, size);
    TOggDataSource source;
    if (!source.OpenMemory(file.data(), file.size())) return 0;
    // A damaged file may claim any length: decode no more than a few seconds' worth.
    constexpr std::uint32_t kMaxBytes = 4u << 20;
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(source.GetByteLength(), kMaxBytes));
    std::uint32_t position = 0;
    while (position < length) {
        const std::uint32_t step = std::min<std::uint32_t>(10001, length - position);
        std::vector<std::uint8_t> block(step);
        const std::uint32_t got = source.Read(block.data(), position, step);
        if (got == 0 || got > step) break;
        position += got;
    }
    std::vector<std::uint8_t> block(4096);
    source.Read(block.data(), length / 2, static_cast<std::uint32_t>(block.size()));
    source.Read(block.data(), length, static_cast<std::uint32_t>(block.size()));
    if (source.GetByteLength() <= kMaxBytes) {
        TMemDataSource held(source);
        held.Read(block.data(), 0, static_cast<std::uint32_t>(block.size()));
    }
    return 0;
}
