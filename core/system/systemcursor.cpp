/*
 * Paints an arrow pointer from a character map into a 32 x 32 pixel buffer, encodes it as a PNG in
 * memory and registers those bytes under a file name. The encoding runs at most once, on the first
 * registration that finds the name free.
 */
#include "core/system/systemcursor.h"

#include <cstdint>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/image/imagecodec.h"

namespace TS50 {

namespace {

constexpr int kSide = 32;

// 'X' black, '.' white, anything else transparent; rows and columns not drawn are transparent.
// clang-format off
const char* const kArrow[] = {
    "X",
    "XX",
    "X.X",
    "X..X",
    "X...X",
    "X....X",
    "X.....X",
    "X......X",
    "X.......X",
    "X........X",
    "X.........X",
    "X..........X",
    "X......XXXXX",
    "X...X..X",
    "X..XX..X",
    "X.X  X..X",
    "XX   X..X",
    "X     X..X",
    "      X..X",
    "       XX",
};
// clang-format on

std::vector<std::uint8_t> EncodeArrow() {
    // Blue, green, red, alpha bytes per pixel, as the encoder takes them.
    std::vector<std::uint8_t> pixels(kSide * kSide * 4, 0);
    int y = 0;
    for (const char* row : kArrow) {
        for (int x = 0; row[x] && x < kSide; ++x) {
            if (row[x] != 'X' && row[x] != '.') continue;
            // Rows lie top first with four bytes per pixel: the '.' at column 1 of row 2 starts at
            // byte (2 * 32 + 1) * 4 = 260.
            std::uint8_t* pixel = &pixels[(y * kSide + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = row[x] == '.' ? 0xFF : 0x00;
            pixel[3] = 0xFF;
        }
        ++y;
    }
    TMemoryImageSink sink;
    if (!EncodePng(sink, kSystemCursorImageName, kSide, kSide, kSide * 4, pixels.data())) return {};
    return sink.Bytes();
}

}  // namespace

void RegisterSystemCursorImage() {
    if (FileExists(kSystemCursorImageName)) return;
    // Static, so the bytes passed on by pointer stay in place until the program ends. An empty
    // result is kept too, so a failed encoding is not tried again.
    static const std::vector<std::uint8_t> picture = EncodeArrow();
    if (picture.empty()) {
        DebugOut("The built-in cursor picture could not be made.");
        return;
    }
    RegisterMemoryFile(kSystemCursorImageName, picture.data(), static_cast<std::uint32_t>(picture.size()));
}

}  // namespace TS50
