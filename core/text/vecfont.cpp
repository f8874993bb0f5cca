/*
 * Reads a packed font image and answers queries for glyph outlines and metrics. The constructor
 * checks the whole image once, from the header and glyph table to the command stream of each
 * outline, then copies the codes into an array and derives ascent, descent and fit scales. Later
 * lookups rely on that check: FindGlyph turns a code into an index, and the metric getters read
 * the record at that index straight from the image.
 */
#include "core/text/vecfont.h"

#include <algorithm>
#include <cstring>

#include "core/base/debuglog.h"

namespace TS50 {
namespace {

constexpr std::size_t kHeaderSize = 12;
// A record holds the code (4 bytes), then left, right, top, bottom and advance (2 signed bytes
// each), then the outline's offset from the start of the image (4 bytes).
constexpr std::size_t kRecordSize = 18;
// Stored metrics count 1/128 units: 320 reads as 2.5.
constexpr float kFixed = 1.0f / 128.0f;

// Assembles little-endian bytes one at a time, so records need no alignment. Each byte is widened
// to unsigned first, as shifting a promoted int by 24 could reach its sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// Total length of each outline command, operands included; 0 for a byte that is no command.
constexpr std::size_t kCommandLength[9] = {0, 1, 2, 2, 5, 5, 9, 4, 1};

}  // namespace

// An image with another signature is left as it is, without codes or metrics; one that fails
// validation is emptied. Either way mCodes stays empty.
TVtMiniVecFont::TVtMiniVecFont(std::vector<std::uint8_t> image) : mImage(std::move(image)) {
    if (mImage.size() < 4 || std::memcmp(mImage.data(), "MVC4", 4) != 0) return;
    if (!Validate()) {
        mImage.clear();
        return;
    }
    const int count = ReadU16(mImage.data() + 4);
    mCodes.resize(count);
    for (int i = 0; i < count; ++i) mCodes[i] = ReadU32(mImage.data() + kHeaderSize + kRecordSize * i);
    // Needs mCodes filled, since it looks up 'W' there and stops its ASCII loop by code.
    ComputeMetrics();
}

TVtMiniVecFont::~TVtMiniVecFont() = default;

bool TVtMiniVecFont::Validate() const {
    const std::size_t size = mImage.size();
    if (size < kHeaderSize) {
        DebugOut(TString::Format("Vector font refused: %d bytes is shorter than its header.", int(size)));
        return false;
    }
    const std::size_t count = ReadU16(mImage.data() + 4);
    const std::size_t tableEnd = kHeaderSize + kRecordSize * count;
    if (tableEnd > size) {
        DebugOut(
            TString::Format("Vector font refused: %d glyph records do not fit in %d bytes.", int(count), int(size)));
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* record = mImage.data() + kHeaderSize + kRecordSize * i;
        // Strictly ascending order rules out duplicates and is what the binary search in FindGlyph
        // depends on.
        if (i > 0 && ReadU32(record) <= ReadU32(record - kRecordSize)) {
            DebugOut(TString::Format("Vector font refused: glyph record %d is out of code order.", int(i)));
            return false;
        }
        const std::uint32_t offset = ReadU32(record + 14);
        // An outline must begin behind the glyph table and inside the image. With two glyphs the
        // table ends at 12 + 36 = 48, so offset 47 is refused.
        const char* fault = offset < tableEnd || offset >= size ? "is damaged" : ValidateOutline(offset);
        if (fault) {
            DebugOut(TString::Format("Vector font refused: the outline of glyph U+%04X (offset %u) %s.",
                                     ReadU32(record), offset, fault));
            return false;
        }
    }
    return true;
}

// Every command must be known and complete, at most one style group may open, the stream must end inside the
// image, and the outline may not have more segments than the rasteriser is meant to scan (a curve is three).
const char* TVtMiniVecFont::ValidateOutline(std::uint32_t offset) const {
    static const char* const kDamaged = "is damaged";
    std::size_t p = offset;
    int groups = 0, segments = 0;
    // Steps from command to command by length. Operands that run past the image carry p beyond its
    // end, so the loop stops and the outline is refused. The commands 5, 6, 8 advance by 5 and 9
    // bytes, count 1 + 3 segments and end well at the 8.
    while (p < mImage.size()) {
        const std::uint8_t command = mImage[p];
        if (command == 0 || command > 8) return kDamaged;
        if (command == 8) return nullptr;
        if (command == 1 && ++groups > 1) return kDamaged;
        segments += command == 5 ? 1 : command == 6 ? 3 : 0;
        if (segments > kMaxOutlineSegments) return "has too many segments";
        p += kCommandLength[command];
    }
    return kDamaged;
}

// The index is not checked here; the getters do that. The bytes 80 FF (hex) give -128, which the
// getters scale to -1.0.
std::int16_t TVtMiniVecFont::RecordI16(int index, int field) const {
    return static_cast<std::int16_t>(ReadU16(mImage.data() + kHeaderSize + kRecordSize * index + field));
}

// Tops are negative above the baseline, so they are negated to give heights; bottoms count
// downwards as they are.
void TVtMiniVecFont::ComputeMetrics() {
    const int count = GetGlyphCount();
    const int w = FindGlyph('W');
    if (w >= 0) mAscent = -GetTop(w);
    float tallest = 0.0f;
    // The codes ascend, so the loop can end at the first one outside ASCII. The underscore does
    // not deepen the descent.
    for (int i = 0; i < count && mCodes[i] < 128; ++i) {
        tallest = std::max(tallest, -GetTop(i));
        if (mCodes[i] != '_') mDescent = std::max(mDescent, GetBottom(i));
    }
    // Without a 'W' (or with one that does not rise) the tallest ASCII glyph stands in, and a font with no ink at
    // all still gets a line box, so that scales derived from it stay finite.
    if (mAscent <= 0.0f) mAscent = tallest;
    if (mAscent + mDescent <= 0.0f) mAscent = 1.0f;
    // GetPadding works from ascent and descent, so both must be final by now.
    const float above = mAscent + GetPadding(true), below = mDescent + GetPadding(false);
    mFitScales.assign(count, 1.0f);
    for (int i = 0; i < count; ++i) {
        // A glyph that overshoots the padded line box is shrunk by its worse ratio. With 10 units
        // above the baseline, a glyph rising 12.5 has t = 1.25 and gets the scale 0.8.
        const float t = -GetTop(i) / above, b = GetBottom(i) / below;
        if (t > 1.0f || b > 1.0f) mFitScales[i] = 1.0f / std::max(t, b);
    }
}

// Scales the height from ascent to descent up by the content fraction and takes the margin's share
// of it. For example, a margin of 0.1, a fraction of 0.8 and a height of 16 would give 2.
float TVtMiniVecFont::GetPadding(bool top) const {
    return (top ? kTopMargin : kBottomMargin) * (mAscent + mDescent) / GetContentFraction();
}

// Returns -1 for a code the font lacks. The getters accept that index and answer with neutral
// values.
int TVtMiniVecFont::FindGlyph(std::uint32_t code) const {
    int lo = 0, hi = GetGlyphCount() - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (mCodes[mid] == code) return mid;
        if (code < mCodes[mid])
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

float TVtMiniVecFont::GetFitScale(int index) const {
    return index >= 0 && index < GetGlyphCount() ? mFitScales[index] : 1.0f;
}

// The pointer leads into mImage, so it is valid only while the font keeps that buffer. The offset
// needs no check here because Validate has refused any outside the image.
const std::uint8_t* TVtMiniVecFont::GetOutline(int index) const {
    if (index < 0 || index >= GetGlyphCount()) return nullptr;
    return mImage.data() + ReadU32(mImage.data() + kHeaderSize + kRecordSize * index + 14);
}

float TVtMiniVecFont::GetLeft(int index) const {
    return index >= 0 && index < GetGlyphCount() ? RecordI16(index, 4) * kFixed : 0.0f;
}
float TVtMiniVecFont::GetRight(int index) const {
    return index >= 0 && index < GetGlyphCount() ? RecordI16(index, 6) * kFixed : 0.0f;
}
float TVtMiniVecFont::GetTop(int index) const {
    return index >= 0 && index < GetGlyphCount() ? RecordI16(index, 8) * kFixed : 0.0f;
}
float TVtMiniVecFont::GetBottom(int index) const {
    return index >= 0 && index < GetGlyphCount() ? RecordI16(index, 10) * kFixed : 0.0f;
}
float TVtMiniVecFont::GetAdvance(int index) const {
    return index >= 0 && index < GetGlyphCount() ? RecordI16(index, 12) * kFixed : 0.0f;
}

}  // namespace TS50
