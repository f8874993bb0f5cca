#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/image/imagecodec.h"

namespace TS50 {

// Runs one decoder over the fuzzer's bytes and reads the first and last pixel of what it returns, so that a
// buffer shorter than its claimed size shows up under the sanitizer. decode(source, &pixels, &width, &height).
// A picture whose header claims more than kMaxFuzzPixels but no more than the decoders take is left alone: a
// mutated size is mostly large, and decoding a few bytes into millions of pixels took a run hundreds of times as
// long as any other. Sizes past the decoders' limits are still decoded, as those are refused before any work.
constexpr std::uint64_t kMaxFuzzPixels = 512 * 512;

template <class Decode>
int FuzzDecoder(const std::uint8_t* data, std::size_t size, Decode decode) {
    std::uint32_t claimedWidth = 0, claimedHeight = 0;
    TMemoryImageSource probe(data, size);
    if (ProbeImageSize(probe, &claimedWidth, &claimedHeight)) {
        const std::uint64_t pixels = std::uint64_t{claimedWidth} * claimedHeight;
        if (pixels > kMaxFuzzPixels && claimedWidth <= kMaxImageSide && claimedHeight <= kMaxImageSide &&
            pixels <= kMaxImagePixels)
            return 0;
    }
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

// The bytes packed as a "ZXML" file: the header (the packed and the unpacked size, little-endian), then a zlib
// stream of stored blocks. Storing, not compressing, keeps a run short: a deflate set-up alone costs more than
// most runs of the readers behind the packing, and the zlib stream it would make is zlib's to fuzz, not ours.
inline std::vector<std::uint8_t> PackXml(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out(12);
    std::copy_n("ZXML", 4, out.begin());
    out.push_back(0x78);
    out.push_back(0x01);
    std::size_t at = 0;
    do {
        const std::size_t block = std::min<std::size_t>(size - at, 65535);
        out.push_back(at + block == size ? 1 : 0);
        for (const std::size_t value : {block, block ^ 0xFFFF}) {
            out.push_back(static_cast<std::uint8_t>(value));
            out.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        out.insert(out.end(), data + at, data + at + block);
        at += block;
    } while (at < size);
    const auto adler = static_cast<std::uint32_t>(adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(size)));
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler >> shift));
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(out.size() - 12), static_cast<std::uint32_t>(size)};
    for (int h = 0; h < 2; ++h) {
        for (int b = 0; b < 4; ++b) out[4 + h * 4 + b] = static_cast<std::uint8_t>(header[h] >> (8 * b));
    }
    return out;
}

}  // namespace TS50
