#include "core/text/textgraphic.h"

#include <climits>
#include <cmath>

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/base/utf8.h"
#include "core/text/fontcache.h"
#include "core/text/vecfont.h"

namespace TS50 {
namespace {

constexpr char32_t kSoftHyphen = 0xAD;

std::u32string Decode(const TString& text) {
    std::u32string out;
    const char* p = text.CStr();
    while (*p) {
        out.push_back(static_cast<char32_t>(Utf8Decode(p)));
        const int length = Utf8SequenceLength(static_cast<unsigned char>(*p));
        for (int i = 0; i < std::max(length, 1) && *p; ++i) ++p;
    }
    return out;
}

int QuarterToPixel(float quarters) { return static_cast<int>(std::lround(quarters)) / 4; }

}  // namespace

int ClampFontSize(double pixels) {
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
    if (mText.IsEmpty()) Layout();
}

TTextGraphic* TTextGraphic::Create(const TString& text, int boxWidth, int boxHeight, int flags, const TString& fontName,
                                   int fontSize, const TColor& colour) {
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
    size = ClampFontSize(size);
    if (size == mFontSize) return;
    mFontSize = size;
    Layout();
}

void TTextGraphic::SetRotation(float degrees, int originX, int originY) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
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
    run.end = -2;
    const TTextFontState& entry = mMarkup.CurrentFont();
    const TVtMiniVecFont* font =
        GetFont(entry.face, entry.faceFromMarkup ? TAssetNameSource::kData : TAssetNameSource::kEngine);
    if (fallback) {
        run.primaryFont = font;
        font = fallback;
    }
    // A font without a line box has no scale: its runs are drawn like runs without a font.
    const float height = font ? font->GetAscent() + font->GetDescent() : 0.0f;
    if (!(height > 0.0f)) return run;
    run.font = font;
    run.size = entry.size;
    run.colour = entry.colour;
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

void TTextGraphic::Layout() {
    mLines.clear();
    mTotalHeight = 0;
    mMarkup.Reset(mFontName, mFontSize, mColour);
    const TVtMiniVecFont* fallback = GetFont(kDefaultFontFile);
    int carried = -1;
    bool missingLogged = false;
    const std::size_t n = mChars.size();
    std::size_t pos = 0;
    const bool wrap = (mFlags & kNoWrap) == 0;
    const float limit = static_cast<float>(mBoxWidth) * 4.0f;

    while (pos < n) {
        auto line = std::make_shared<TTextLine>();
        std::vector<TTextRun>& runs = line->runs;
        float penX = 0.0f, spaceX = 0.0f, firstShift = 0.0f, carry = 0.0f;
        std::size_t spacePos = pos;
        bool hyphenSeen = false;
        float hyphenX = 0.0f, hyphenWidth = 0.0f;
        std::size_t hyphenPos = 0, hyphenRun = 0;
        int pad = 0;
        bool firstGlyph = true, alignChanged = false, italicState = false, useFallback = false;
        bool lineDone = false;

        while (!lineDone && pos < n) {
            TTextRun run = BuildRun(pos, useFallback ? fallback : nullptr);
            useFallback = false;
            run.fontDepth = mMarkup.fontDepth;
            run.startX = QuarterToPixel(penX);
            float italicShift = 0.0f;
            if (run.italic != italicState && run.font) {
                italicShift = run.scale / 3.0f * (italicState ? run.font->GetAscent() : run.font->GetDescent());
                penX += italicShift;
                italicState = run.italic;
            }
            bool content = false, runDone = false, dropRun = false;
            while (!runDone && pos < n) {
                TTextTagResult tag;
                if (mMarkup.ParseTag(mChars, pos, &tag)) {
                    run.end = static_cast<int>(pos) - 1;
                    run.cursor = tag.cursor;
                    if (tag.cursor && !content) penX -= italicShift;
                    pos += static_cast<std::size_t>(tag.length);
                    if (tag.cursor || tag.lineBreak) content = true;
                    pad += tag.pad;
                    if (tag.alignChanged) alignChanged = lineDone = true;
                    if (tag.lineBreak) lineDone = true;
                    if (tag.tabPosition) {
                        run.tabPosition = tag.tabPosition;
                        penX = static_cast<float>(tag.tabPosition);
                    }
                    runDone = true;
                    break;
                }
                const std::size_t charPos = pos;
                char32_t c = mChars[pos];
                if (c == '\\' && pos + 1 < n) {
                    c = mChars[++pos];
                } else if (c == '\n') {
                    run.end = static_cast<int>(pos) - 1;
                    ++pos;
                    content = true;
                    lineDone = runDone = true;
                    break;
                }
                if (c == ' ') {
                    spaceX = penX;
                    spacePos = pos;
                    hyphenSeen = false;
                }
                const TVtMiniVecFont* font = run.font;
                int glyph = -1;
                if (!font) {
                    if (!missingLogged) {
                        DebugOut(
                            TString::Format("ERROR: FONT missing in text when attempting to render string %s.", mText));
                        missingLogged = true;
                    }
                } else if (run.primaryFont && run.primaryFont->FindGlyph(c) >= 0) {
                    run.end = static_cast<int>(charPos) - 1;
                    pos = charPos;
                    runDone = true;
                    break;
                } else {
                    glyph = font->FindGlyph(c);
                    if (glyph < 0 && !run.primaryFont && fallback && font != fallback && fallback->FindGlyph(c) >= 0) {
                        run.end = static_cast<int>(charPos) - 1;
                        pos = charPos;
                        useFallback = runDone = true;
                        break;
                    }
                }
                const float before = penX;
                const bool wasFirst = firstGlyph;
                if (glyph >= 0) {
                    content = true;
                    penX += carry;
                    carry = 0.0f;
                    float advance = font->GetAdvance(glyph);
                    if (run.wideTrack && run.scale > 0.0f) advance += run.outlineWidth * 8.0f / run.scale;
                    const float right = font->GetRight(glyph);
                    if (advance < right) {
                        penX += right * run.scale;
                        carry = (advance - right) * run.scale;
                    } else {
                        penX += advance * run.scale;
                    }
                    if (c == kSoftHyphen) hyphenWidth = std::max(advance, right) * run.scale;
                    if (firstGlyph) {
                        firstShift = 4.0f - font->GetLeft(glyph) * run.scale;
                        penX += firstShift;
                        firstGlyph = false;
                    }
                }
                if (wrap && glyph >= 0 && std::round(penX + 4.0f) > limit) {
                    if (hyphenSeen) {
                        // Back to the last soft hyphen, which is drawn at the end of the line.
                        penX = hyphenX;
                        runs.resize(hyphenRun + 1);
                        runs.back().end = static_cast<int>(hyphenPos);
                        runs.back().endX = QuarterToPixel(hyphenX);
                        mMarkup.fontDepth = runs.back().fontDepth;
                        pos = hyphenPos + 1;
                        dropRun = true;
                    } else if (spaceX != 0.0f) {
                        // Back to the last space, which is not drawn.
                        penX = spaceX;
                        const std::size_t kept = runs.size();
                        while (!runs.empty() && runs.back().start > static_cast<int>(spacePos)) runs.pop_back();
                        if (run.start > static_cast<int>(spacePos)) {
                            dropRun = true;
                            if (!runs.empty()) {
                                runs.back().end = static_cast<int>(spacePos) - 1;
                                runs.back().endX = QuarterToPixel(spaceX);
                                mMarkup.fontDepth = runs.back().fontDepth;
                            }
                        } else {
                            run.end = static_cast<int>(spacePos) - 1;
                            if (runs.size() != kept) mMarkup.fontDepth = run.fontDepth;
                        }
                        pos = spacePos + 1;
                    } else if (!wasFirst) {
                        // A word wider than the box breaks before the character that overflows.
                        penX = before;
                        run.end = static_cast<int>(charPos) - 1;
                        pos = charPos;
                    } else {
                        run.end = static_cast<int>(pos);
                        ++pos;
                    }
                    lineDone = runDone = true;
                    break;
                }
                if (c == kSoftHyphen && glyph >= 0) {
                    // Remembered as a break point, then taken back off the pen: unbroken it is invisible.
                    run.end = static_cast<int>(charPos) - 1;
                    hyphenX = penX;
                    hyphenPos = pos;
                    hyphenSeen = true;
                    penX -= hyphenWidth;
                    ++pos;
                    runDone = true;
                    hyphenRun = runs.size();
                    break;
                }
                if (pos + 1 >= n) {
                    run.end = static_cast<int>(pos);
                    ++pos;
                    runDone = true;
                    break;
                }
                ++pos;
            }
            if (dropRun) continue;
            if (run.end == -2) run.end = static_cast<int>(pos) - 1;
            run.endX = QuarterToPixel(penX);
            if (!content) {
                run.size = 0;
                run.baseline = 0;
            }
            runs.push_back(std::move(run));
        }
        FinishLine(*line, penX, firstShift, pad, alignChanged, &carried);
        mLines.push_back(std::move(line));
    }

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
        line.height = std::max(line.height, run.size);
        line.baseline = std::max(line.baseline, run.baseline);
        if (run.wideTrack) line.widestOutline = std::max(line.widestOutline, run.outlineWidth);
    }
    line.height += pad + static_cast<int>(2.0f * line.widestOutline);
    const int width = QuarterToPixel(penX);
    const int alignment = *carried == -1 ? (mFlags & 3) : *carried;
    if (alignment == kHAlignCenter) {
        line.xOffset = mBoxWidth / 2;
        line.xFraction = -static_cast<float>(width) * 0.5f;
    } else if (alignment == kHAlignRight) {
        line.xOffset = mBoxWidth - 1;
        line.xFraction = -static_cast<float>(width);
    }
    line.xFraction += firstShift * 0.25f + 0.5f;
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

bool TTextGraphic::UpdateHoverLink(const TTextPoint* point) {
    const TString link = point ? GetLinkAt(*point) : TString();
    if (link == mHoverLink) return false;
    mHoverLink = link;
    return true;
}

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
    if (!allowDefault && font) return false;
    const TVtMiniVecFont* fallback = GetFont(kDefaultFontFile);
    return fallback && fallback->FindGlyph(codePoint) >= 0;
}

}  // namespace TS50
