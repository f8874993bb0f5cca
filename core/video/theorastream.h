#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"

namespace TS50 {

class TTexture;

// Integer BT.601 studio-range Y'CbCr to an opaque 0xAARRGGBB pixel, each channel clamped to 0..255.
std::uint32_t YuvToRgb(int y, int cb, int cr);

// The video of an Ogg Theora file, decoded one frame per call into 32-bit pixels of its picture size. Reads the
// file through the engine's file layer in 128 KB blocks, only when the decoder needs more. Damaged content gives a
// log line and ends the movie; nothing is ever read outside the decoder's planes. Main thread only.
class TTheoraStream {
public:
    enum class TStep {
        kNoPicture,  // nothing decoded yet
        kPicture,    // a picture is ready (the previous one again when the frame repeats)
        kEnded,      // the end of the file
        kDamaged,    // a packet the decoder refused; logged
    };

    TTheoraStream();
    ~TTheoraStream();
    TTheoraStream(const TTheoraStream&) = delete;
    TTheoraStream& operator=(const TTheoraStream&) = delete;

    // Finds the first Theora stream of the file (other streams are passed over) and reads its headers. False,
    // with a log line, for a missing file, no Theora stream, broken headers or a frame rate with a zero part.
    bool Open(const TString& name);
    bool IsOpen() const;

    // The picture's size and rate; 0 before a successful Open.
    std::uint32_t GetFrameWidth() const;
    std::uint32_t GetFrameHeight() const;
    double GetFrameRate() const;
    // Milliseconds between frames, 1000 / rate truncated, kept within 1..60000 so that neither a huge nor a tiny
    // rate stalls the timer.
    int GetFramePeriodMs() const;

    TStep DecodeNextFrame();
    // Writes the current picture as opaque pixels, rows pitch pixels apart (as a texture lock gives them), cut to width
    // x height.
    void ConvertPicture(std::uint32_t* pixels, std::int32_t pitch, std::uint32_t width, std::uint32_t height) const;
    // Writes the current picture into the texture (write-only lock); false when it cannot be locked.
    bool CopyToTexture(TTexture& texture) const;

private:
    struct TState;
    std::unique_ptr<TState> mState;
};

}  // namespace TS50
