#include <cstdint>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"

// The picture-size probe over the fuzzer's bytes, in memory and as a file through the file layer (whose seeks
// past the end behave as a file's do); both must agree. Seeds: fuzz_seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    TMemoryImageSource source(data, size);
    std::uint32_t width = 1, height = 1;
    const bool probed = ProbeImageSize(source, &width, &height);
    if (probed != (width > 0 && height > 0)) __builtin_trap();
    RegisterMemoryFile("pictures/fuzz.bin", data, static_cast<std::uint32_t>(size));
    std::uint32_t fileWidth = 1, fileHeight = 1;
    const bool read = ReadImageSize("pictures/fuzz.bin", &fileWidth, &fileHeight);
    RegisterMemoryFile("pictures/fuzz.bin", nullptr, 0);
    if (read != probed || fileWidth != width || fileHeight != height) __builtin_trap();
    return 0;
}
