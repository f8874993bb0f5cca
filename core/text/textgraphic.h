#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/color.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"

namespace TS50 {

class TDrawWatcher;
class TTexture;
class TVtMiniVecFont;

// Bounds of the pixel values that markup and window styles give text, so that every sum over a text's lines
// stays inside int: font sizes 0..kMaxFontSize; line pads, tab positions and line spacing within
// ±kMaxTextOffset; outline widths 0..kMaxOutlineWidth.
constexpr int kMaxFontSize = 1024;
constexpr int kMaxTextOffset = 4096;
constexpr int kMaxOutlineWidth = 64;
// A font size from a script or style number, held to 0..kMaxFontSize (truncated; not a number gives 0).
int ClampFontSize(double pixels);

// A point in a text graphic's unscaled coordinates, for hit tests.
struct TTextPoint {
    std::int32_t x = 0, y = 0;
};

// One entry of the markup's font stack.
struct TTextFontState {
    TString face;
    int size = 0;
    TColor colour;
    bool faceFromMarkup = false;  // named by the text itself, so held to the asset tree
};

// What one tag asked for, beyond the state it changed.
struct TTextTagResult {
    int length = 0;  // characters consumed
    bool lineBreak = false;
    int pad = 0;
    bool cursor = false;
    bool alignChanged = false;
    int tabPosition = 0;  // quarter pixels, 0 when none
};

// The markup state of one layout: font, alignment and style stacks changed by the tags as they are read.
class TTextMarkupState {
public:
    static constexpr int kDepth = 32;
    static constexpr int kMaxTagLength = 128;

    void Reset(const TString& face, int size, const TColor& colour);

    // The tag that starts at the position (a '<'), copied with spaces outside quotes dropped and names
    // lower-cased; empty when the text ends before its '>'. The length consumed is written.
    static std::string ReadTag(const std::u32string& text, std::size_t position, int* length);
    // True when the tag text continues with the name right after its '<' (a prefix test).
    static bool IsTag(const std::string& tag, const char* name);
    // The value between the quotes that follow the name's first occurrence; false without quotes.
    static bool GetAttribute(const std::string& tag, const char* name, std::string* value);

    // Reads and applies the tag at the position; false when there is none.
    bool ParseTag(const std::u32string& text, std::size_t position, TTextTagResult* result);

    const TTextFontState& CurrentFont() const { return fonts[std::min(fontDepth, kDepth - 1)]; }
    // -1 means the graphic's own flags.
    int CurrentAlignment() const { return alignment[std::min(alignDepth, kDepth - 1)]; }

    TTextFontState fonts[kDepth];
    int fontDepth = 0;
    bool bold = false, italic = false, underline = false;
    int alignment[kDepth] = {};
    int alignDepth = 0;
    TString linkId;
    TColor hoverColour;
    float outlineWidth = 0.0f;
    TColor outlineColour;
    int wideTrack = 0;
};

// A styled stretch of one line: characters start..end (inclusive) of the text in one font, size and style.
struct TTextRun {
    const TVtMiniVecFont* font = nullptr;
    float scale = 0.0f;                           // quarter pixels per font unit
    int size = 0;                                 // pixels
    int baseline = 0;                             // quarter pixels below the line top
    const TVtMiniVecFont* primaryFont = nullptr;  // set on runs drawn in the fallback font
    TColor colour;
    bool bold = false, italic = false, underline = false, cursor = false;
    int start = 0, end = -2;
    int startX = 0, endX = 0;  // pixels
    TString linkId;
    TColor hoverColour;
    float outlineWidth = 0.0f;
    TColor outlineColour;
    int wideTrack = 0;
    int tabPosition = 0;  // quarter pixels
    int fontDepth = 0;
};

struct TTextLine {
    int height = 0;  // pixels
    float widestOutline = 0.0f;
    int baseline = 0;  // quarter pixels below the line top
    int xOffset = 0;   // pixels
    float xFraction = 0.0f;
    std::vector<TTextRun> runs;
};

// Text with a small HTML-like markup, laid out into lines of styled runs and drawn with vector fonts. Tags: br
// (pad), /p, a (id, color), /a, b, i, u and their closings, cursor, center, left, right and their closings, font
// (size, color, face), /font, outline (color, track, size), /outline, tab (pos); a backslash takes the next
// character literally. Layout happens whenever the text, font size or rotation changes; drawing only walks the
// stored lines. Font faces named by the markup must stay inside the asset tree. Main thread only.
class TTextGraphic {
public:
    static constexpr int kHAlignLeft = 0;
    static constexpr int kHAlignCenter = 1;
    static constexpr int kHAlignRight = 2;
    static constexpr int kVAlignTop = 0;
    static constexpr int kVAlignCenter = 4;
    static constexpr int kVAlignBottom = 8;
    static constexpr int kNoWrap = 16;

    TTextGraphic(const TString& text, int boxWidth, int boxHeight, int flags, const TString& fontName, int fontSize,
                 const TColor& colour);
    // A new graphic that the caller owns and deletes.
    static TTextGraphic* Create(const TString& text, int boxWidth, int boxHeight, int flags, const TString& fontName,
                                int fontSize, const TColor& colour);
    virtual ~TTextGraphic();
    TTextGraphic(const TTextGraphic&) = delete;
    TTextGraphic& operator=(const TTextGraphic&) = delete;

    // Each lays out again only when the value changes.
    void SetText(const TString& text);
    void SetFontSize(int size);
    void SetRotation(float degrees, int originX, int originY);
    // Pixels between lines when drawing, hit-testing and paging.
    void SetLineSpacing(int pixels) { mLineSpacing = std::clamp(pixels, -kMaxTextOffset, kMaxTextOffset); }

    const TString& GetText() const { return mText; }
    const TString& GetFontName() const { return mFontName; }
    int GetFontSize() const { return mFontSize; }
    int GetLineCount() const { return static_cast<int>(mLines.size()); }
    const std::vector<std::shared_ptr<TTextLine>>& GetLines() const { return mLines; }
    int GetTotalHeight() const { return mTotalHeight; }
    // The first line of the last page that fits the box at the scale; 0 when everything fits.
    int GetLastPageFirstLine(float scale) const;

    // Draws at the position (pixels) lines whose bottom lies at most bottomLimit (unsigned) down, into the
    // target texture or, when empty, the current render target inside a 2D block. A negative scale draws nothing.
    virtual void Draw(const TVec2& position, int bottomLimit, float scale, float opacity,
                      const std::shared_ptr<TTexture>& target);

    // The link id under the point, empty when none.
    TString GetLinkAt(const TTextPoint& point) const;
    // The link under the point (none for null) becomes the hover link; true when it changed.
    bool UpdateHoverLink(const TTextPoint* point);
    const TString& GetHoverLink() const { return mHoverLink; }
    TRect GetBounds(float scale) const;
    // True when the font, or (when allowed, or when the font is missing) the default font, has the character.
    bool CanDisplayChar(std::uint32_t codePoint, bool allowDefault) const;

    // Its integer part is the first line drawn, its fraction scrolls up by that share of the font size.
    float firstVisibleLine = 0.0f;

private:
    struct TLayoutState;
    // Layout, step by step: the text into lines, a line into runs, a run into tags and characters.
    void Layout();
    void LayoutLine(TLayoutState& s);
    void LayoutRun(TLayoutState& s);
    // False when no tag starts at the position.
    bool LayoutTag(TLayoutState& s);
    void LayoutCharacter(TLayoutState& s);
    // The character's glyph in the run's font (-1 when it has none); false when the run ends before the character
    // because another font takes it.
    bool FindRunGlyph(TLayoutState& s, char32_t c, std::size_t charPos, int* glyph);
    void AdvancePen(TLayoutState& s, int glyph, char32_t c) const;
    // Ends the line at the last soft hyphen, the last space or before the character that overflowed.
    void BreakLine(TLayoutState& s, std::size_t charPos, float before, bool wasFirst);
    void PlaceVertically();
    TTextRun BuildRun(std::size_t position, const TVtMiniVecFont* fallback) const;
    void FinishLine(TTextLine& line, float penX, float firstShift, int pad, bool alignChanged, int* carried);
    void DrawWatched(const TVec2& position, int bottomLimit, float scale, float opacity,
                     const std::shared_ptr<TTexture>& target);
    void NoteRun(TDrawWatcher& watcher, const TTextRun& run, float x, float y, float scale, const TColor& fill,
                 float opacity) const;
    void DrawLine(const TTextLine& line, float lineTop, const struct TTextDrawContext& context) const;
    void DrawRun(const TTextLine& line, const TTextRun& run, bool outlinePass, float lineTop,
                 const struct TTextDrawContext& context, TVec2* pen, bool* italicState) const;

    TString mText;
    std::u32string mChars;
    TTextMarkupState mMarkup;
    int mYOrigin = 0;
    int mTotalHeight = 0;
    int mBoxWidth = 0, mBoxHeight = 0;
    float mRotCos = 1.0f, mRotSin = 0.0f;
    int mRotOriginX = 0, mRotOriginY = 0;
    int mLineSpacing = 0;
    std::vector<std::shared_ptr<TTextLine>> mLines;
    TString mFontName;
    int mFontSize = 0;
    TColor mColour;
    float mYOffset = 0.0f;
    TString mHoverLink;
    int mFlags = 0;
};

}  // namespace TS50
