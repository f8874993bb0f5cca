#include <cstdlib>

#include "core/image/imagecodec.h"

namespace {

// Reads the first and last pixel so that a buffer shorter than its size claims shows up under the sanitizer.
void Touch(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height) {
    volatile std::uint8_t sink = pixels[0];
    sink = pixels[std::size_t{width} * height * 4 - 1];
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    TMemoryImageSource source(data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
    if (DecodePng(source, "fuzz.png", &pixels, &width, &height, &alpha)) Touch(pixels, width, height);
    std::free(pixels);
    return 0;
}
