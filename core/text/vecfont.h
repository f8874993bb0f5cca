#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TS50 {

// A vector font loaded from an ".mvec" image: glyph records sorted by code point, each with extents, advance and an
// outline of drawing commands in 1/128 font units (origin on the baseline, y down). The font keeps the image for
// its whole life; outline pointers stay valid until it is destroyed.
//
// The image is checked when the font is built: header, record table, outline offsets and every outline's command
// stream and its length. An image that fails any check is refused with a log line and gives an empty font (no glyphs,
// metrics 0), so the rasteriser never reads outside it.
class TVtMiniVecFont {
public:
    explicit TVtMiniVecFont(std::vector<std::uint8_t> image);
    virtual ~TVtMiniVecFont();
    TVtMiniVecFont(const TVtMiniVecFont&) = delete;
    TVtMiniVecFont& operator=(const TVtMiniVecFont&) = delete;

    // Line segments one glyph outline may have (a curve counts three); a font with a larger one is refused.
    static constexpr int kMaxOutlineSegments = 2048;
    static constexpr float kTopMargin = 0.15f;
    static constexpr float kBottomMargin = 0.05f;

    int GetGlyphCount() const { return static_cast<int>(mCodes.size()); }
    // Bytes of the image kept (0 for a refused one).
    std::size_t GetImageSize() const { return mImage.size(); }
    float GetAscent() const { return mAscent; }
    float GetDescent() const { return mDescent; }
    // Share of the line box taken by ascent plus descent: 0.8.
    static float GetContentFraction() { return 1.0f - kTopMargin - kBottomMargin; }
    // Padding above the ascent (top) or below the descent, in font units; the line box is (ascent + descent) / 0.8.
    float GetPadding(bool top) const;

    // Index of the glyph with the code, -1 when absent.
    int FindGlyph(std::uint32_t code) const;
    // Out-of-range indices give 1, null and 0.
    float GetFitScale(int index) const;
    const std::uint8_t* GetOutline(int index) const;
    float GetAdvance(int index) const;
    float GetLeft(int index) const;
    float GetRight(int index) const;
    float GetTop(int index) const;
    float GetBottom(int index) const;

    bool IsEmboldened() const { return mEmboldened; }
    float GetStrokeFactor() const { return mStrokeFactor; }

private:
    bool Validate() const;
    // Null for a sound outline, else what is wrong with it.
    const char* ValidateOutline(std::uint32_t offset) const;
    std::int16_t RecordI16(int index, int field) const;
    void ComputeMetrics();

    std::vector<std::uint8_t> mImage;
    std::vector<std::uint32_t> mCodes;
    std::vector<float> mFitScales;
    float mAscent = 0.0f;
    float mDescent = 0.0f;
    bool mEmboldened = false;
    float mStrokeFactor = 1.0f;
};

}  // namespace TS50
