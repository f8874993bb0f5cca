#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/image/imagecodec.h"

namespace TS50 {

// Runs one decoder over the fuzzer's bytes and reads the first and last pixel of what it returns, so that a
// buffer shorter than its claimed size shows up under the sanitizer. decode(source, &pixels, &width, &height).
template <class Decode>
int FuzzDecoder(const std::uint8_t* data, std::size_t size, Decode decode) {
    TMemoryImageSource source(data, size);
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    if (decode(source, &pixels, &width, &height)) {
        volatile std::uint8_t sink = pixels[0];
        sink = pixels[std::size_t{width} * height * 4 - 1];
        (void)sink;
    }
    std::free(pixels);
    return 0;
}

}  // namespace TS50
