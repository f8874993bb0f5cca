#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/base/debuglog.h"
#include "core/sound/oggdatasource.h"
#include "fuzz/oggpages.h"

// The Ogg Vorbis source over the fuzzer's bytes as an in-memory file: opened, read through in the spooler's
// steps into blocks of exactly the size asked (so a write past one shows under the sanitizer), read again after a
// seek back and across its end, and, when short, held whole as PCM. The pages' checksums are mended first. Seeds:
// short generated sounds (fuzz/seeds), assets/sounds and the kept findings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    const std::vector<std::uint8_t> file = WithOggPageChecksums(data, size);
    TOggDataSource source;
    if (!source.OpenMemory(file.data(), file.size())) return 0;
    // A damaged file may claim any length, and a few kilobytes of tiny packets can stand for megabytes of PCM: a
    // run decodes no more than a few of the longest blocks (8192 samples) of a stereo stream, each part at most three
    // times. A longer sound repeats what its first blocks show.
    constexpr std::uint32_t kMaxBytes = 64u << 10;
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(source.GetByteLength(), kMaxBytes));
    std::uint32_t position = 0;
    while (position < length) {
        const std::uint32_t step = std::min<std::uint32_t>(10001, length - position);
        std::vector<std::uint8_t> block(step);
        const std::uint32_t got = source.Read(block.data(), position, step);
        if (got == 0 || got > step) break;
        position += got;
    }
    // Back to the middle (the decoder starts afresh) and on across the end, where the count is cut to what is left
    // when the whole sound is within reach; then past the end.
    std::vector<std::uint8_t> rest(length - length / 2 + 4096);
    source.Read(rest.data(), length / 2, static_cast<std::uint32_t>(rest.size()));
    std::vector<std::uint8_t> block(4096);
    source.Read(block.data(), length, static_cast<std::uint32_t>(block.size()));
    if (source.GetByteLength() <= kMaxBytes) {
        TMemDataSource held(source);
        held.Read(block.data(), 0, static_cast<std::uint32_t>(block.size()));
    }
    return 0;
}
