#pragma once

#include <cstdint>

#include "core/image/imagestream.h"

namespace TS50 {

// Image decoders and encoders over byte streams. Decoded buffers are width x height pixels of 4 bytes in memory
// order blue, green, red, alpha, rows top to bottom without padding. Every decoder allocates its buffer with the
// C allocator, so any of the engine's pixel release functions frees any decoded buffer. A failed decode leaves
// *pixels null and the sizes 0; it never leaves a buffer behind.
//
// The name only labels log lines. Corrupt or oversized input is logged and answered with false.

// Largest side and largest pixel count a decoder accepts; larger headers are refused before any allocation.
constexpr std::uint32_t kMaxImageSide = 16384;
constexpr std::uint64_t kMaxImagePixels = 64ull * 1024 * 1024;

// True when width x height is non-empty and within the limits above; otherwise logs why under the name.
bool CheckImageSize(std::uint64_t width, std::uint64_t height, const char* codec, const char* name);

// A decode on a worker thread can give way every few rows to more pressing work on that thread: the innermost
// scope on the decoding thread is asked at each band (PNG and JPEG); when it answers false the decode stops and
// fails without a log line. No scope: decodes run through.
class TDecodeYieldScope {
public:
    using TYield = bool (*)(const void* context);
    TDecodeYieldScope(TYield yield, const void* context);
    ~TDecodeYieldScope();
    TDecodeYieldScope(const TDecodeYieldScope&) = delete;
    TDecodeYieldScope& operator=(const TDecodeYieldScope&) = delete;

    // Called by the decoders between bands of rows.
    static bool Yield();
    static constexpr std::uint32_t kRowsPerBand = 16;

private:
    TYield mYield;
    const void* mContext;
    TDecodeYieldScope* mOuter;
};

// The picture's size from its header alone (PNG, JPEG, JPEG-2000 file or code stream), without decoding it.
// False, with the sizes 0, for anything else or a header cut short; the sizes are not checked against the limits.
bool ProbeImageSize(TImageSource& source, std::uint32_t* width, std::uint32_t* height);

// PNG: palettes and tRNS expanded, 16-bit stripped, grey turned to RGB, alpha 0xFF where the file has none,
// gamma-corrected for a 2.2 screen when the file has a gAMA chunk. hasAlpha (may be null) is true for grey+alpha
// and RGBA files and for palette files with a tRNS chunk.
bool DecodePng(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
               std::uint32_t* height, bool* hasAlpha);
// Writes an 8-bit RGBA PNG; rows are pitchBytes apart in the source.
bool EncodePng(TImageSink& sink, const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t pitchBytes,
               const std::uint8_t* pixels);

// JPEG: every pixel gets alpha 0xFF.
bool DecodeJpeg(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
                std::uint32_t* height);
// Baseline JPEG at quality x 100 (truncated, kept within 1..100); the alpha bytes are ignored.
bool EncodeJpeg(TImageSink& sink, const char* name, float quality, std::uint32_t width, std::uint32_t height,
                std::uint32_t pitchBytes, const std::uint8_t* pixels);

// JPEG-2000, as a ".jp2" file or a bare code stream. Colour images take red, green, blue and an optional fourth
// (alpha) component; grey images a grey and an optional alpha component. Samples are narrowed or widened to
// 8 bits. hasAlpha tells whether an alpha component was read.
bool DecodeJp2(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
               std::uint32_t* height, bool* hasAlpha);

}  // namespace TS50
