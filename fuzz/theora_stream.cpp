#include <cstdint>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/video/theorastream.h"
#include "fuzz/oggpages.h"

// A Theora movie built from the fuzzer's packet list (fuzz/oggpages.h: the target makes whole pages with correct
// checksums around the mutated packets) opened and its first frames decoded, each picture converted into a buffer
// of exactly the size the stream claims (so a write past it shows under the sanitizer) and into a smaller and a
// larger one. Seeds: fuzz_seeds, the sample-movie maker's movies taken apart into packets.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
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
