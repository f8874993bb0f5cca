#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/video/theorastream.h"
#include "fuzz/fuzzsupport.h"
#include "fuzz/oggpages.h"

// A Theora movie built from the fuzzer's packet list (fuzz/oggpages.h: the target makes whole pages with correct
// checksums around the mutated packets) opened and its first frames decoded, each picture converted into a buffer
// of exactly the size the stream claims (so a write past it shows under the sanitizer) and into a smaller and a
// larger one. Movies of large frames are passed over (ClaimsLargeFrames). Seeds: fuzz_seeds, the sample-movie
// maker's movies taken apart into packets.
namespace {

// True when a stream's first packet is a Theora identification header whose frames are larger than kMaxFuzzPixels
// yet no larger than the decoder takes. Decoding a few frames of millions of pixels took a run seconds; sizes past
// the limits are still opened, as those are refused before the decoder allocates anything.
bool ClaimsLargeFrames(const std::uint8_t* data, std::size_t size) {
    bool seen[2] = {false, false}, large = false;
    TS50::ForEachPacket(
        data, size, [&](std::uint8_t control, std::int64_t, const std::uint8_t* bytes, std::size_t length) {
            bool& first = seen[control & TS50::kPacketSecondStream];
            if (first) return;
            first = true;
            if (length < 14 || std::memcmp(bytes, "\x80theora", 7) != 0) return;
            const std::uint64_t width = (bytes[10] << 8 | bytes[11]) * 16u, height = (bytes[12] << 8 | bytes[13]) * 16u;
            large = large || (width * height > TS50::kMaxFuzzPixels && width <= TS50::kMaxImageSide &&
                              height <= TS50::kMaxImageSide && width * height <= TS50::kMaxImagePixels);
        });
    return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    if (ClaimsLargeFrames(data, size)) return 0;
    const std::vector<std::uint8_t> movie = OggFromPackets(data, size);
    RegisterMemoryFile("movies/fuzz.ogv", movie.data(), static_cast<std::uint32_t>(movie.size()));
    {
        TTheoraStream stream;
        if (stream.Open("movies/fuzz.ogv")) {
            stream.GetFramePeriodMs();
            const std::uint32_t width = stream.GetFrameWidth(), height = stream.GetFrameHeight();
            std::vector<std::uint32_t> exact(std::size_t{width} * height);
            std::vector<std::uint32_t> other(16 * 16);
            for (int frame = 0; frame < 6; ++frame) {
                const TTheoraStream::TStep step = stream.DecodeNextFrame();
                if (step == TTheoraStream::TStep::kEnded || step == TTheoraStream::TStep::kDamaged) break;
                if (step != TTheoraStream::TStep::kPicture) continue;
                stream.ConvertPicture(exact.data(), static_cast<std::int32_t>(width), width, height);
                stream.ConvertPicture(other.data(), 16, 16, 16);
            }
        }
    }
    RegisterMemoryFile("movies/fuzz.ogv", nullptr, 0);
    return 0;
}
