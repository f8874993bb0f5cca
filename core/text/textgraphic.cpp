/*
 * Turns marked-up text into lines of runs, each run having one font and style, and answers
 * questions about the result. Layout starts over from the markup's initial state and consumes the
 * decoded text: LayoutLine fills a line, LayoutRun a run, and LayoutTag or LayoutCharacter take
 * one tag or character, all sharing a TLayoutState. BreakLine may move the position back to an
 * earlier break point. FinishLine then sets height and alignment, and PlaceVertically needs the
 * sum of all heights, so it comes last. Horizontal measures during layout are quarter pixels,
 * while the finished runs and lines hold pixels except for baselines.
 */
#include "core/text/textgraphic.h"

#include <climits>
#include <cmath>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/base/utf8.h"
#include "core/text/fontcache.h"
#include "core/text/vecfont.h"

namespace TS50 {
namespace {

constexpr char32_t kSoftHyphen = 0xAD;

// One entry per code point, so text positions in the layout are not byte offsets.
std::u32string Decode(const TString& text) {
    std::u32string out;
    const char* p = text.CStr();
    while (*p) {
        out.push_back(static_cast<char32_t>(Utf8Decode(p)));
        const int length = Utf8SequenceLength(static_cast<unsigned char>(*p));
        // Steps at least one byte, so a bad lead byte cannot stall the loop, and stops at the
        // terminator when a sequence is cut short.
        for (int i = 0; i < std::max(length, 1) && *p; ++i) ++p;
    }
    return out;
}

// Rounds to a whole quarter first, then cuts to a pixel: 7.4 becomes 7 and then 1.
int QuarterToPixel(float quarters) { return static_cast<int>(std::lround(quarters)) / 4; }

}  // namespace

int ClampFontSize(double pixels) {
    // Written as a negated test so that NaN also ends up as 0.
    if (!(pixels > 0.0)) return 0;
    return pixels >= kMaxFontSize ? kMaxFontSize : static_cast<int>(pixels);
}

TTextGraphic::TTextGraphic(const TString& text, int boxWidth, int boxHeight, int flags, const TString& fontName,
                           int fontSize, const TColor& colour)
    : mBoxWidth(boxWidth),
      mBoxHeight(boxHeight),
      mFontName(fontName.IsEmpty() ? TString(kDefaultFontName) : fontName),
      mFontSize(ClampFontSize(fontSize)),
      mColour(colour),
      mFlags(flags) {
    SetText(text);
    // SetText returns early for empty text, because it equals the initial mText. Layout must still
    // run once to set the vertical placement.
    if (mText.IsEmpty()) Layout();
}

TTextGraphic* TTextGraphic::Create(const TString& text, int boxWidth, int boxHeight, int flags, const TString& fontName,
                                   int fontSize, const TColor& colour) {
    // The caller owns the graphic.
    return new TTextGraphic(text, boxWidth, boxHeight, flags, fontName, fontSize, colour);
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(const TString& text) {
    if (text == mText) return;
    mText = text;
    mChars = Decode(text);
    Layout();
}

void TTextGraphic::SetFontSize(int size) {
    // Clamped before the comparison, so two sizes above the maximum count as the same and cause no
    // new layout.
    size = ClampFontSize(size);
    if (size == mFontSize) return;
    mFontSize = size;
    Layout();
}

void TTextGraphic::SetRotation(float degrees, int originX, int originY) {
    const double radians = degrees * kPiDouble / 180.0;
    float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
    // Angles within about 0.006 degrees of upright become exactly upright, which DrawRun relies on
    // when it tests the sine against 0.
    if (std::fabs(c - 1.0f) < 0.0001f && std::fabs(s) < 0.0001f) {
        c = 1.0f;
        s = 0.0f;
    }
    if (c == mRotCos && s == mRotSin && originX == mRotOriginX && originY == mRotOriginY) return;
    mRotCos = c;
    mRotSin = s;
    mRotOriginX = originX;
    mRotOriginY = originY;
    Layout();
}

TTextRun TTextGraphic::BuildRun(std::size_t position, const TVtMiniVecFont* fallback) const {
    TTextRun run;
    run.start = static_cast<int>(position);
    // Means "not closed yet". -1 would not do, since a run closed before the first character ends
    // there.
    run.end = -2;
    const TTextFontState& entry = mMarkup.CurrentFont();
    const TVtMiniVecFont* font =
        GetFont(entry.face, entry.faceFromMarkup ? TAssetNameSource::kData : TAssetNameSource::kEngine);
    if (fallback) {
        // Remembering the requested font lets FindRunGlyph leave the fallback as soon as that font
        // has a character again.
        run.primaryFont = font;
        font = fallback;
    }
    // A font without a line box has no scale: its runs are drawn like runs without a font.
    const float height = font ? font->GetAscent() + font->GetDescent() : 0.0f;
    if (!(height > 0.0f)) return run;
    run.font = font;
    run.size = entry.size;
    run.colour = entry.colour;
    // Quarter pixels per font unit. With a content fraction of 1, size 16 and a height of 128
    // units it is 64 / 128 = 0.5, so an advance of 20 units is 10 quarters or 2.5 pixels.
    run.scale = TVtMiniVecFont::GetContentFraction() * static_cast<float>(entry.size) * 4.0f / height;
    run.baseline = static_cast<int>((font->GetAscent() + font->GetPadding(true)) * run.scale);
    run.bold = mMarkup.bold;
    run.italic = mMarkup.italic;
    run.underline = mMarkup.underline;
    run.linkId = mMarkup.linkId;
    run.hoverColour = mMarkup.hoverColour;
    run.outlineWidth = mMarkup.outlineWidth;
    run.outlineColour = mMarkup.outlineColour;
    run.wideTrack = mMarkup.wideTrack;
    return run;
}

// Where one layout stands: the position in the text, the line being built and the run being read.
struct TTextGraphic::TLayoutState {
    const TVtMiniVecFont* fallback = nullptr;
    // Lives as long as the layout, so a missing font is logged once and not for each character.
    bool missingLogged = false;
    int carried = -1;  // the alignment that applies from the next line on; -1 for the graphic's flags
    bool wrap = true;
    float limit = 0.0f;  // the box width in quarter pixels
    std::size_t pos = 0;

    // Not owned; LayoutLine holds the line while it is being filled.
    TTextLine* line = nullptr;
    // spaceX is the pen before the last space, with 0 for none, so a space at the very start of a
    // line is no break point. carry is the correction AdvancePen leaves for the next glyph.
    float penX = 0.0f, spaceX = 0.0f, firstShift = 0.0f, carry = 0.0f;
    std::size_t spacePos = 0;
    bool hyphenSeen = false;
    float hyphenX = 0.0f, hyphenWidth = 0.0f;
    // hyphenRun is the index in the line of the run that the soft hyphen ended, hyphenPos its
    // place in the text.
    std::size_t hyphenPos = 0, hyphenRun = 0;
    int pad = 0;
    bool firstGlyph = true, alignChanged = false, italicState = false, useFallback = false, lineDone = false;

    TTextRun run;
    // Kept so that LayoutTag can take it back when a cursor ends a run without content.
    float italicShift = 0.0f;
    // content marks a run that counts towards the line height; dropRun one that BreakLine has
    // given back to the next line.
    bool content = false, runDone = false, dropRun = false;

    // Resets what belongs to one line. The position, the carried alignment and the logged flag go
    // on to the next.
    void StartLine(TTextLine* next) {
        line = next;
        penX = spaceX = firstShift = carry = 0.0f;
        spacePos = pos;
        hyphenSeen = false;
        hyphenX = hyphenWidth = 0.0f;
        hyphenPos = hyphenRun = 0;
        pad = 0;
        firstGlyph = true;
        alignChanged = italicState = useFallback = lineDone = false;
    }
};

void TTextGraphic::Layout() {
    mLines.clear();
    mTotalHeight = 0;
    // Tags change the markup state while the text is read, so every layout must begin from the
    // graphic's own font, size and colour.
    mMarkup.Reset(mFontName, mFontSize, mColour);
    TLayoutState s;
    s.fallback = GetFont(kDefaultFontFile);
    s.wrap = (mFlags & kNoWrap) == 0;
    s.limit = static_cast<float>(mBoxWidth) * 4.0f;
    while (s.pos < mChars.size()) LayoutLine(s);
    PlaceVertically();
}

void TTextGraphic::LayoutLine(TLayoutState& s) {
    // A newline ends its line without opening another: "a\n" gives one line, and empty text gives
    // none.
    auto line = std::make_shared<TTextLine>();
    s.StartLine(line.get());
    while (!s.lineDone && s.pos < mChars.size()) LayoutRun(s);
    FinishLine(*line, s.penX, s.firstShift, s.pad, s.alignChanged, &s.carried);
    mLines.push_back(std::move(line));
}

void TTextGraphic::LayoutRun(TLayoutState& s) {
    s.run = BuildRun(s.pos, s.useFallback ? s.fallback : nullptr);
    s.useFallback = false;
    TTextRun& run = s.run;
    // The font depth at the run's start, which BreakLine restores when it goes back into this run.
    run.fontDepth = mMarkup.fontDepth;
    run.startX = QuarterToPixel(s.penX);
    s.italicShift = 0.0f;
    if (run.italic != s.italicState && run.font) {
        s.italicShift = run.scale / 3.0f * (s.italicState ? run.font->GetAscent() : run.font->GetDescent());
        s.penX += s.italicShift;
        s.italicState = run.italic;
    }
    s.content = s.runDone = s.dropRun = false;
    while (!s.runDone && s.pos < mChars.size()) {
        if (!LayoutTag(s)) LayoutCharacter(s);
    }
    // The text of a dropped run is read again on the next line.
    if (s.dropRun) return;
    if (run.end == -2) run.end = static_cast<int>(s.pos) - 1;
    run.endX = QuarterToPixel(s.penX);
    // A run between two tags with nothing in it must not raise the line, for example when a large
    // font is chosen and changed again at once.
    if (!s.content) {
        run.size = 0;
        run.baseline = 0;
    }
    s.line->runs.push_back(std::move(run));
}

bool TTextGraphic::LayoutTag(TLayoutState& s) {
    TTextTagResult tag;
    if (!mMarkup.ParseTag(mChars, s.pos, &tag)) return false;
    TTextRun& run = s.run;
    // The run stops before the tag. What the tag changed is picked up when BuildRun makes the next
    // run.
    run.end = static_cast<int>(s.pos) - 1;
    run.cursor = tag.cursor;
    if (tag.cursor && !s.content) s.penX -= s.italicShift;
    s.pos += static_cast<std::size_t>(tag.length);
    if (tag.cursor || tag.lineBreak) s.content = true;
    s.pad += tag.pad;
    // A change of alignment ends the line, because a line has one alignment; FinishLine passes the
    // new one on.
    if (tag.alignChanged) s.alignChanged = s.lineDone = true;
    if (tag.lineBreak) s.lineDone = true;
    if (tag.tabPosition) {
        run.tabPosition = tag.tabPosition;
        s.penX = static_cast<float>(tag.tabPosition);
    }
    s.runDone = true;
    return true;
}

void TTextGraphic::LayoutCharacter(TLayoutState& s) {
    TTextRun& run = s.run;
    const std::size_t n = mChars.size();
    // For an escaped character this is the backslash. Runs that end here leave the whole pair to
    // the next run.
    const std::size_t charPos = s.pos;
    char32_t c = mChars[s.pos];
    // Comes before the newline and space tests and steps over the backslash, so the escaped
    // character is not read as a tag or a line end.
    if (c == '\\' && s.pos + 1 < n) {
        c = mChars[++s.pos];
    } else if (c == '\n') {
        run.end = static_cast<int>(s.pos) - 1;
        ++s.pos;
        s.content = true;
        s.lineDone = s.runDone = true;
        return;
    }
    if (c == ' ') {
        // Taken before the space is added, so a line broken here is measured without it. An
        // earlier soft hyphen is forgotten because the latest break point wins.
        s.spaceX = s.penX;
        s.spacePos = s.pos;
        s.hyphenSeen = false;
    }
    int glyph = -1;
    if (!FindRunGlyph(s, c, charPos, &glyph)) return;
    const float before = s.penX;
    const bool wasFirst = s.firstGlyph;
    if (glyph >= 0) AdvancePen(s, glyph, c);
    // Keeps one pixel, 4 quarters, free at the right. A box of 100 has the limit 400: a pen of 396
    // still fits, 397 breaks. Testing before the soft hyphen case ensures that a remembered hyphen
    // fits when drawn.
    if (s.wrap && glyph >= 0 && std::round(s.penX + 4.0f) > s.limit) {
        BreakLine(s, charPos, before, wasFirst);
        return;
    }
    if (c == kSoftHyphen && glyph >= 0) {
        // Remembered as a break point, then taken back off the pen: unbroken it is invisible.
        run.end = static_cast<int>(charPos) - 1;
        s.hyphenX = s.penX;
        s.hyphenPos = s.pos;
        s.hyphenSeen = true;
        s.penX -= s.hyphenWidth;
        ++s.pos;
        s.runDone = true;
        // The run is not in the line yet, so the current count is the index it is about to get.
        s.hyphenRun = s.line->runs.size();
        return;
    }
    // The last character closes its run here, with itself included.
    if (s.pos + 1 >= n) {
        run.end = static_cast<int>(s.pos);
        ++s.pos;
        s.runDone = true;
        return;
    }
    ++s.pos;
}

// Returns false when the run must end before this character, with the position set back so that
// the next run reads it again. A character found in neither font stays in the run with glyph -1
// and no width.
bool TTextGraphic::FindRunGlyph(TLayoutState& s, char32_t c, std::size_t charPos, int* glyph) {
    TTextRun& run = s.run;
    const TVtMiniVecFont* font = run.font;
    if (!font) {
        if (!s.missingLogged) {
            DebugOut(TString::Format("ERROR: FONT missing in text when attempting to render string %s.", mText));
            s.missingLogged = true;
        }
        return true;
    }
    // A run in the fallback font ends where the font the markup asked for has the character again.
    if (run.primaryFont && run.primaryFont->FindGlyph(c) >= 0) {
        run.end = static_cast<int>(charPos) - 1;
        s.pos = charPos;
        s.runDone = true;
        return false;
    }
    *glyph = font->FindGlyph(c);
    // Only a run in its own font may switch, and only if the fallback has the character; otherwise
    // runs would end without progress.
    if (*glyph < 0 && !run.primaryFont && s.fallback && font != s.fallback && s.fallback->FindGlyph(c) >= 0) {
        run.end = static_cast<int>(charPos) - 1;
        s.pos = charPos;
        s.useFallback = s.runDone = true;
        return false;
    }
    return true;
}

void TTextGraphic::AdvancePen(TLayoutState& s, int glyph, char32_t c) const {
    const TTextRun& run = s.run;
    const TVtMiniVecFont* font = run.font;
    s.content = true;
    // A glyph that reaches beyond its advance is measured to its right edge and the excess taken
    // back before the next one. With advance 10, right edge 14 and scale 0.5 the pen moves 7 and
    // carries -2, so the next glyph starts at 5, while at the end of a line the full 7 count.
    s.penX += s.carry;
    s.carry = 0.0f;
    float advance = font->GetAdvance(glyph);
    if (run.wideTrack && run.scale > 0.0f) advance += run.outlineWidth * 8.0f / run.scale;
    const float right = font->GetRight(glyph);
    if (advance < right) {
        s.penX += right * run.scale;
        s.carry = (advance - right) * run.scale;
    } else {
        s.penX += advance * run.scale;
    }
    if (c == kSoftHyphen) s.hyphenWidth = std::max(advance, right) * run.scale;
    if (s.firstGlyph) {
        // Puts the left edge of the first glyph one pixel inside the line: with a left edge of 2
        // units at scale 0.5 the shift is 4 - 1 = 3 quarters. FinishLine moves the drawn line by
        // the same amount.
        s.firstShift = 4.0f - font->GetLeft(glyph) * run.scale;
        s.penX += s.firstShift;
        s.firstGlyph = false;
    }
}

// Ends the line at the best point: the last soft hyphen, else the last space, else before the
// overflowing character. Text after that point is read again, so runs beyond it must go.
void TTextGraphic::BreakLine(TLayoutState& s, std::size_t charPos, float before, bool wasFirst) {
    TTextRun& run = s.run;
    std::vector<TTextRun>& runs = s.line->runs;
    if (s.hyphenSeen) {
        // Back to the last soft hyphen, which is drawn at the end of the line.
        s.penX = s.hyphenX;
        runs.resize(s.hyphenRun + 1);
        // The hyphen's run was closed just before it; including its position now is what makes it
        // visible.
        runs.back().end = static_cast<int>(s.hyphenPos);
        runs.back().endX = QuarterToPixel(s.hyphenX);
        mMarkup.fontDepth = runs.back().fontDepth;
        s.pos = s.hyphenPos + 1;
        s.dropRun = true;
    } else if (s.spaceX != 0.0f) {
        // Back to the last space, which is not drawn.
        s.penX = s.spaceX;
        const std::size_t kept = runs.size();
        while (!runs.empty() && runs.back().start > static_cast<int>(s.spacePos)) runs.pop_back();
        if (run.start > static_cast<int>(s.spacePos)) {
            s.dropRun = true;
            if (!runs.empty()) {
                // Cuts the last kept run before the space. In "aaa bbb" overflowing in the second
                // word, with the space at 3, it ends at 2 and reading goes on at 4.
                runs.back().end = static_cast<int>(s.spacePos) - 1;
                runs.back().endX = QuarterToPixel(s.spaceX);
                mMarkup.fontDepth = runs.back().fontDepth;
            }
        } else {
            run.end = static_cast<int>(s.spacePos) - 1;
            if (runs.size() != kept) mMarkup.fontDepth = run.fontDepth;
        }
        s.pos = s.spacePos + 1;
    } else if (!wasFirst) {
        // A word wider than the box breaks before the character that overflows.
        s.penX = before;
        run.end = static_cast<int>(charPos) - 1;
        s.pos = charPos;
    } else {
        // A single glyph wider than the box stays on the line anyway. Leaving it for the next line
        // would repeat without end.
        run.end = static_cast<int>(s.pos);
        ++s.pos;
    }
    s.lineDone = s.runDone = true;
}

// The origin is a place in the box and the offset a distance in the text, kept apart because
// drawing and GetBounds scale only the offset. Centring 40 pixels in a box of 100 gives 50 and
// -20.
void TTextGraphic::PlaceVertically() {
    if (mFlags & kVAlignCenter) {
        mYOrigin = mBoxHeight / 2;
        mYOffset = -static_cast<float>(mTotalHeight) * 0.5f;
    } else if (mFlags & kVAlignBottom) {
        mYOrigin = mBoxHeight;
        mYOffset = -static_cast<float>(mTotalHeight);
    } else {
        mYOrigin = 0;
        mYOffset = 0.0f;
    }
}

void TTextGraphic::FinishLine(TTextLine& line, float penX, float firstShift, int pad, bool alignChanged, int* carried) {
    for (const TTextRun& run : line.runs) {
        // The largest run sets height and baseline, so runs of different sizes stand on one
        // baseline.
        line.height = std::max(line.height, run.size);
        line.baseline = std::max(line.baseline, run.baseline);
        if (run.wideTrack) line.widestOutline = std::max(line.widestOutline, run.outlineWidth);
    }
    line.height += pad + static_cast<int>(2.0f * line.widestOutline);
    const int width = QuarterToPixel(penX);
    // Uses the alignment carried in from earlier lines, or the graphic's flags while no tag has
    // changed it.
    const int alignment = *carried == -1 ? (mFlags & 3) : *carried;
    if (alignment == kHAlignCenter) {
        line.xOffset = mBoxWidth / 2;
        line.xFraction = -static_cast<float>(width) * 0.5f;
    } else if (alignment == kHAlignRight) {
        line.xOffset = mBoxWidth - 1;
        line.xFraction = -static_cast<float>(width);
    }
    // Converts the first glyph's shift from quarters to pixels and adds half a pixel.
    line.xFraction += firstShift * 0.25f + 0.5f;
    // Must follow the alignment above, since the new value holds from the next line on.
    if (alignChanged) *carried = mMarkup.CurrentAlignment();
    // Every line is bounded, but a text may have more lines than an int can sum.
    mTotalHeight =
        static_cast<int>(std::clamp<long long>(static_cast<long long>(mTotalHeight) + line.height, INT_MIN, INT_MAX));
}

int TTextGraphic::GetLastPageFirstLine(float scale) const {
    float sum = 0.0f;
    for (int i = GetLineCount() - 1; i >= 0; --i) {
        sum += scale * static_cast<float>(mLines[i]->height + mLineSpacing);
        if (sum > static_cast<float>(mBoxHeight)) return i + 1;
    }
    return 0;
}

// Works in layout pixels at scale 1 without rotation, with the first visible line at the top as in
// drawing. The spacing above a line belongs to that line.
TString TTextGraphic::GetLinkAt(const TTextPoint& point) const {
    float top = static_cast<float>(mYOrigin) + mYOffset;
    const float y = static_cast<float>(point.y), x = static_cast<float>(point.x);
    for (int i = std::max(0, static_cast<int>(firstVisibleLine)); i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        if (top - static_cast<float>(mLineSpacing) <= y && y < top + static_cast<float>(line.height)) {
            for (const TTextRun& run : line.runs) {
                if (line.xOffset + run.startX + line.xFraction <= x && x < line.xOffset + run.endX + line.xFraction)
                    return run.linkId;
            }
        }
        top += static_cast<float>(mLineSpacing + line.height);
    }
    return TString();
}

// A null point clears the link. The hover colour is chosen in DrawRun, so a change needs no new
// layout.
bool TTextGraphic::UpdateHoverLink(const TTextPoint* point) {
    const TString link = point ? GetLinkAt(*point) : TString();
    if (link == mHoverLink) return false;
    mHoverLink = link;
    return true;
}

// Left and right come from the lines with runs from the first visible one on, while top and bottom
// span the total height. Neither the draw position nor the rotation is included.
TRect TTextGraphic::GetBounds(float scale) const {
    TRect bounds;
    bool any = false;
    for (int i = std::max(0, static_cast<int>(firstVisibleLine)); i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        if (line.runs.empty()) continue;
        const int left =
            static_cast<int>(scale * (line.runs.front().startX + line.xFraction) + static_cast<float>(line.xOffset));
        const int right =
            static_cast<int>(scale * (line.runs.back().endX + line.xFraction) + static_cast<float>(line.xOffset));
        bounds.left = any ? std::min(bounds.left, left) : left;
        bounds.right = any ? std::max(bounds.right, right) : right;
        any = true;
    }
    bounds.top = static_cast<int>(scale * mYOffset) + mYOrigin;
    bounds.bottom = static_cast<int>(scale * static_cast<float>(mTotalHeight) + static_cast<float>(bounds.top));
    return bounds;
}

bool TTextGraphic::CanDisplayChar(std::uint32_t codePoint, bool allowDefault) const {
    const TVtMiniVecFont* font = GetFont(mFontName);
    if (font && font->FindGlyph(codePoint) >= 0) return true;
    // The default font is consulted even without allowDefault when the graphic's own font cannot
    // be found.
    if (!allowDefault && font) return false;
    const TVtMiniVecFont* fallback = GetFont(kDefaultFontFile);
    return fallback && fallback->FindGlyph(codePoint) >= 0;
}

}  // namespace TS50
