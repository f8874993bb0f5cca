/*
 * Fuzzes the JPEG decoder alone, handing FuzzDecoder a callback that decodes the input from an
 * in-memory source.
 */
#include "fuzz/fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    return FuzzDecoder(
        data, size, [](TMemoryImageSource& source, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height) {
            return DecodeJpeg(source, "fuzz.jpg", pixels, width, height);
        });
}
