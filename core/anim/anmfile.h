#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/tstring.h"

namespace TS50 {

// The first transform value of a frame that has no transform of its own.
constexpr float kNoFrameTransform = -10000000.0f;

// A named point of a frame (a hand, a hat), in frame pixels.
struct TFrameAnchor {
    TString name;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One frame of a sprite animation: a rectangle of the sheet picture, the point it is drawn by, and an optional
// 2D transform (rows m00 m01, m10 m11, m20 m21) applied before the draw's own.
struct TAnimationFrame {
    TString name;
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t regx = 0, regy = 0;
    std::vector<TFrameAnchor> anchors;
    float xform[6] = {kNoFrameTransform, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    float alpha = 1.0f;

    bool HasTransform() const { return xform[0] != kNoFrameTransform; }
};

// Everything an ".anm" file holds.
struct TAnmContents {
    std::int32_t version = 2;
    TString sequenceName, source;
    std::int32_t regx = 0, regy = 0, sheetWidth = 0, sheetHeight = 0;
    TString imageName, maskName;
    std::vector<TAnimationFrame> frames;
    bool hasScript = false;  // a SCRP chunk follows the frames (then the file has no timeline of its own)
    TString script;
};

// Reads the tagged little-endian ".anm" form. Every count, length and field is checked against the bytes that
// remain, so a truncated or corrupt file is refused (false, with the reason in why) instead of read as zeros;
// frames with a negative size are refused too. Never reads outside [data, data + size).
bool ReadAnmFile(const void* data, std::size_t size, TAnmContents& out, std::string* why);

// The bytes of an ".anm" file for the contents (what the packing tool and the tests write).
std::string WriteAnmFile(const TAnmContents& contents);

}  // namespace TS50
