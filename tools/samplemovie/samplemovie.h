#pragma once

#include <cstdint>
#include <string>

// Small Ogg Theora movies with a known test pattern, for the sample data, the tests and the benchmarks.
namespace samplemovie {

// The pattern: four quadrants of the picture in these Y'CbCr colours (top left, top right, bottom left, bottom
// right); outside the picture the frame is black.
struct Colour {
    int y, cb, cr;
};
constexpr Colour kQuadrants[4] = {{235, 128, 128}, {81, 90, 240}, {145, 54, 34}, {41, 240, 110}};

struct Options {
    int pictureWidth = 64;
    int pictureHeight = 48;
    int offsetX = 0;  // where the picture lies in the encoded frame
    int offsetY = 0;
    int frames = 5;
    int pixelFormat = 420;  // 420, 422 or 444
    // Written into the headers as given, even where the encoder would refuse them.
    std::uint32_t fpsNumerator = 25;
    std::uint32_t fpsDenominator = 1;
    // A data packet (0 = the first frame) replaced by bytes that no decoder takes; -1 for none.
    int damagedFrame = -1;
    // A bright band that walks down the picture, so that no frame repeats.
    bool moving = false;
    // Grain over the whole picture, changing every frame, for as much work as a filmed movie gives the decoder.
    bool grain = false;
    // Puts the first page of another logical stream (not Theora) ahead of the video.
    bool otherStreamFirst = false;
};

// The whole file; empty when the encoder refuses the options.
std::string Make(const Options& options);

}  // namespace samplemovie
