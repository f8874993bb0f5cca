/*
 * Puts laid-out text on a target through the shared TVtMiniVecDraw. Draw brackets the work for a
 * draw watcher, DrawWatched gathers position and scales into one TTextDrawContext and walks the
 * lines from the first visible one, and DrawLine has DrawRun make an outline pass and a fill pass
 * over each run. The drawing object carries colours, stroke widths, slant and scales as state, so
 * DrawRun has to set them before it issues glyphs. Cursor and underline are rectangles sent down
 * the same glyph path. A label for the renderer's statistics overlay is registered here as well.
 */
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "core/render/drawwatch.h"
#include "core/render/renderer.h"
#include "core/system/platform.h"
#include "core/system/platformdata.h"
#include "core/text/textgraphic.h"
#include "core/text/vecdraw.h"
#include "core/text/vecfont.h"

namespace TS50 {

// What every line and run of one Draw shares.
struct TTextDrawContext {
    TVtMiniVecDraw* draw;
    // DrawWatched adds the viewport offset when there is no target and takes off the scroll
    // fraction, so DrawRun reads this as the final origin of the text.
    TVec2 position;
    float scale;           // the caller's scale
    float effectiveScale;  // with the platform's text scale
    float textScale;       // 0 when none is active
    float opacity;
    std::shared_ptr<TTexture> target;
};

namespace {

// Appends units * 128 as a little-endian 16-bit value: 3 becomes 384, stored as the bytes 0x80
// 0x01. Only -256 to 255 fits; values outside wrap.
void PutFixed(std::vector<std::uint8_t>& out, int units) {
    const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(units * 128));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A filled rectangle as a glyph outline; kept for the program's life so the glyph cache can key on it.
const std::uint8_t* BarOutline(int x0, int y0, int x1, int y1) {
    // Map nodes do not move when other bars are added, and a filled vector is not touched again,
    // so a returned pointer keeps its value.
    static std::map<std::array<int, 4>, std::vector<std::uint8_t>> bars;
    std::vector<std::uint8_t>& out = bars[{x0, y0, x1, y1}];
    if (out.empty()) {
        // The fifth point repeats the first and so closes the rectangle.
        const int points[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        for (int i = 0; i < 5; ++i) {
            out.push_back(i == 0 ? 4 : 5);
            PutFixed(out, points[i][0]);
            PutFixed(out, points[i][1]);
            if (i == 0) out.insert(out.end(), {2, 1});
        }
        out.push_back(8);
    }
    return out.data();
}

void DrawTextBar(TVtMiniVecDraw* draw, const TVec2& pen, int x0, int y0, int x1, int y1) {
    // x is rounded and y truncated, the same as for glyphs in DrawRun, so bars and characters at
    // one pen position line up.
    draw->DrawGlyph(BarOutline(x0, y0, x1, y1), static_cast<int>(std::lround(pen.x)), static_cast<int>(pen.y));
}

}  // namespace

void TTextGraphic::Draw(const TVec2& position, int bottomLimit, float scale, float opacity,
                        const std::shared_ptr<TTexture>& target) {
    // A scale of 0 is let through; DrawWatched guards its division against it.
    if (scale < 0.0f) return;
    // Fetched once, so that begin and end reach the same watcher.
    TDrawWatcher* watcher = GetDrawWatcher();
    if (watcher) watcher->OnTextBegin();
    DrawWatched(position, bottomLimit, scale, opacity, target);
    if (watcher) watcher->OnTextEnd();
}

// The run's characters for a draw watcher, with where its baseline starts, its size and its colour.
void TTextGraphic::NoteRun(TDrawWatcher& watcher, const TTextRun& run, float x, float y, float scale,
                           const TColor& fill, float opacity) const {
    TTextNote note;
    // The end is inclusive. An empty run has its end one before its start and yields no
    // characters.
    for (int i = run.start; i <= run.end && i < static_cast<int>(mChars.size()); ++i) {
        char32_t c = mChars[i];
        // A backslash is dropped and the character after it taken literally, as in layout and
        // drawing. One that ends the text stands for itself.
        if (c == '\\' && i + 1 < static_cast<int>(mChars.size())) c = mChars[++i];
        std::string& out = note.text;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // UTF-8 is written by hand: U+00E9 gives 0xC3 0xA9, since 0xE9 >> 6 is 3 and the low
            // six bits are 0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    note.x = x;
    note.y = y;
    note.size = static_cast<float>(run.size) * scale;
    note.colour = TColor(fill.r, fill.g, fill.b, fill.a * opacity);
    watcher.OnText(note);
}

void TTextGraphic::DrawWatched(const TVec2& position, int bottomLimit, float scale, float opacity,
                               const std::shared_ptr<TTexture>& target) {
    // Both scales start equal and textScale at 0, which DrawRun reads as "no text scale". They
    // stay so for a draw into a target texture.
    TTextDrawContext context{TVtMiniVecDraw::Instance(), position, scale, scale, 0.0f, opacity, target};
    if (!target && GetRendererData()) {
        TRenderer* renderer = TRenderer::Instance();
        const TRect viewport = renderer->GetViewport();
        context.position.x += static_cast<float>(viewport.left);
        context.position.y += static_cast<float>(viewport.top);
        // The device's viewport already stands at the letterbox offset: glyphs are placed relative to it.
        if (TPlatform* platform = GetPlatform()) {
            float textScale = 1.0f;
            if (platform->GetData()->GetTextScale(&textScale)) {
                context.textScale = textScale;
                context.effectiveScale = scale * textScale;
            }
        }
    }
    TVtMiniVecDraw* draw = context.draw;
    draw->rotCos = mRotCos;
    draw->rotSin = mRotSin;
    // The origin is in unscaled box pixels, but lineTop is multiplied by the scale later, so it is
    // divided out first. A box of 100 with 40 pixels of text aligned to the bottom gives 200 - 40
    // = 160 at scale 0.5; times 0.5 that is 80, and the 20 pixels drawn end at 100.
    float lineTop = static_cast<float>(mYOrigin) / (scale > 0.0f ? scale : 1.0f) + mYOffset;
    const int first = std::max(0, static_cast<int>(firstVisibleLine));
    context.position.y -= scale * static_cast<float>(mFontSize) * (firstVisibleLine - std::floor(firstVisibleLine));
    for (int i = first; i < GetLineCount(); ++i) {
        const TTextLine& line = *mLines[i];
        // Measured without the draw position, so bottomLimit counts from the top of the text. The
        // unsigned comparison turns a negative limit into a huge one, which lets lines through to
        // the end.
        const float bottom = (lineTop + static_cast<float>(mFontSize)) * scale;
        if (bottom >= 0.0f &&
            static_cast<std::uint32_t>(static_cast<std::int32_t>(bottom)) <= static_cast<std::uint32_t>(bottomLimit))
            DrawLine(line, lineTop, context);
        // Also done for skipped lines, so those after them keep their places.
        lineTop += static_cast<float>(mLineSpacing + line.height);
    }
    draw->End();
}

void TTextGraphic::DrawLine(const TTextLine& line, float lineTop, const TTextDrawContext& context) const {
    TVec2 pen(0.0f, 0.0f);
    bool italicState = false;
    for (const TTextRun& run : line.runs) {
        // Both passes must start from the same pen and slant, because DrawRun moves them. The
        // outline goes first so that the fill lands on top of it.
        const TVec2 saved = pen;
        const bool savedItalic = italicState;
        DrawRun(line, run, true, lineTop, context, &pen, &italicState);
        pen = saved;
        italicState = savedItalic;
        DrawRun(line, run, false, lineTop, context, &pen, &italicState);
    }
}

void TTextGraphic::DrawRun(const TTextLine& line, const TTextRun& run, bool outlinePass, float lineTop,
                           const TTextDrawContext& context, TVec2* pen, bool* italicState) const {
    // Without a font nothing is drawn and the pen stays, just as layout gave such a run no width.
    if (!run.font) return;
    if (outlinePass && run.outlineWidth == 0.0f) return;
    TVtMiniVecDraw* draw = context.draw;
    const TVtMiniVecFont& font = *run.font;
    const float eff = context.effectiveScale;
    draw->italic = run.italic;
    // Baselines are kept in quarter pixels, hence the factor 4 for the outline width here and the
    // division by 4 further down.
    int baseline = line.baseline;
    if (run.wideTrack) baseline += static_cast<int>(4.0f * line.widestOutline);
    // The test for an empty hover link keeps runs without a link from lighting up when nothing is
    // hovered.
    const TColor fill = mHoverLink.IsNotEmpty() && mHoverLink == run.linkId ? run.hoverColour : run.colour;

    float first = 0.0f, second = 0.0f;
    if (outlinePass) {
        first = run.outlineWidth;
        draw->SetColor(255, run.outlineColour, context.opacity);
    }
    if (run.bold || font.IsEmboldened()) {
        // At size 32, scale 1 and a stroke factor of 1 this is 0.4. With an outline of 2, the
        // outline pass then uses widths 2.4 and 0.4, so the outline still shows its full 2 beyond
        // the thickened glyph.
        const float bold = static_cast<float>(run.size) * context.scale * 0.0125f * font.GetStrokeFactor();
        if (outlinePass) {
            second = bold;
            first += bold;
            draw->SetColor(254, TColor(), context.opacity);
        } else {
            first = bold;
            draw->SetColor(255, fill, context.opacity);
        }
    }
    if (context.textScale > 0.0f) {
        first *= context.textScale;
        second *= context.textScale;
    }
    draw->strokeWidth[0] = first;
    draw->strokeWidth[1] = second;

    // xOffset is a place in the unscaled box and xFraction a distance in the text, so only the
    // latter is scaled. Text 80 wide centred in 200 starts near 100 - 40 at scale 1 and near 100 -
    // 20 at 0.5, centred both times.
    float x = static_cast<float>(line.xOffset) + line.xFraction * context.scale;
    float y = (static_cast<float>(baseline) / 4.0f + lineTop) * context.scale;
    // SetRotation stores exactly 0 for angles close to none, so upright text skips this.
    if (mRotSin != 0.0f) {
        const float dx = x - static_cast<float>(mRotOriginX), dy = y - static_cast<float>(mRotOriginY);
        x = static_cast<float>(mRotOriginX) + dx * mRotCos - dy * mRotSin;
        y = static_cast<float>(mRotOriginY) + dx * mRotSin + dy * mRotCos;
    }
    if (context.textScale > 0.0f) {
        // The draw position is rounded to a whole pixel after scaling, the offset inside the text
        // is not: 10.4 at text scale 1.5 is 15.6 and becomes 16.
        x = std::trunc(context.textScale * context.position.x + 0.5f) + context.textScale * x;
        y = std::trunc(context.textScale * context.position.y + 0.5f) + context.textScale * y;
    } else {
        x += context.position.x;
        y += context.position.y;
    }
    if (!draw->Begin(x, y, context.target)) return;
    draw->SetColor(1, outlinePass ? TColor() : fill, context.opacity);

    // Moves along the rotated baseline; pen distances are quarter pixels times the effective
    // scale.
    auto advancePen = [&](float distance) {
        pen->x += distance * mRotCos;
        pen->y += distance * mRotSin;
    };
    // Has to match the shift LayoutRun adds where the slant changes, or the drawn glyphs would
    // drift from the measured widths.
    if (run.italic != *italicState) {
        advancePen(run.scale * eff / 3.0f * (*italicState ? font.GetAscent() : font.GetDescent()));
        *italicState = run.italic;
    }
    const TVec2 runStart = *pen;
    if (TDrawWatcher* watcher = GetDrawWatcher(); watcher && !outlinePass)
        NoteRun(*watcher, run, x + pen->x, y + pen->y, eff, fill, context.opacity);
    // Added before and after each glyph, so an outline of 1 takes 4 + 4 quarter pixels. AdvancePen
    // reserves the same 8 in layout.
    const float wide = run.wideTrack && run.outlineWidth > 0.0f ? run.outlineWidth * 4.0f * eff : 0.0f;
    // The wide tracking in font units, for the underline's length.
    const float wideUnits = run.wideTrack && run.scale > 0.0f ? 8.0f * run.outlineWidth / run.scale : 0.0f;
    float advances = 0.0f;
    for (int i = run.start; i <= run.end && i < static_cast<int>(mChars.size()); ++i) {
        char32_t c = mChars[i];
        if (c == '\\' && i + 1 < static_cast<int>(mChars.size())) c = mChars[++i];
        const int glyph = font.FindGlyph(c);
        // A character without a glyph takes no room here, nor did it in layout.
        if (glyph < 0) continue;
        draw->xScale = run.scale * eff;
        draw->yScale = font.GetFitScale(glyph) * run.scale * eff;
        advancePen(wide);
        draw->DrawGlyph(font.GetOutline(glyph), static_cast<int>(std::lround(pen->x)), static_cast<int>(pen->y));
        advancePen(font.GetAdvance(glyph) * run.scale * eff + wide);
        advances += font.GetAdvance(glyph) + wideUnits;
    }
    if (run.tabPosition) {
        // A tab is an absolute distance from the line's start, so it replaces the pen instead of
        // moving it.
        pen->x = static_cast<float>(run.tabPosition) * eff * mRotCos;
        pen->y = static_cast<float>(run.tabPosition) * eff * mRotSin;
    }
    if (run.cursor) {
        draw->xScale = 1.0f;
        draw->yScale = run.scale * eff;
        DrawTextBar(draw, *pen, 0, static_cast<int>(std::lround(-font.GetAscent())), 3,
                    static_cast<int>(std::lround(font.GetDescent())));
    }
    if (run.underline) {
        // The underline is a plain bar without stroke or slant. Nothing is put back, since DrawRun
        // sets these values anew for the next run.
        draw->strokeWidth[0] = draw->strokeWidth[1] = 0.0f;
        draw->italic = false;
        // The bar is one unit wide and gets stretched to the run's length, so one cached outline
        // serves underlines of every length.
        draw->xScale = run.scale * eff * advances;
        draw->yScale = 1.0f;
        DrawTextBar(draw, runStart, 0, 8, 1, 11);
    }
}

namespace {

// The renderer's statistics overlay, in the default font at 16 points.
class TOverlayTextLabel final : public TOverlayLabel {
public:
    void Draw(const TString& text) override {
        mGraphic->SetText(text);
        mGraphic->Draw(TVec2(0.0f, 0.0f), 512, 1.0f, 1.0f, nullptr);
    }

private:
    // Create hands over a raw pointer that the caller owns. One graphic is kept between calls, so
    // unchanged text is not laid out again.
    std::unique_ptr<TTextGraphic> mGraphic{
        TTextGraphic::Create("", 512, 512, 0, "", 16, TColor(1.0f, 1.0f, 1.0f, 1.0f))};
};

// Installed as soon as text drawing is part of the program, before anything can turn the overlay on.
[[maybe_unused]] const bool gOverlayLabelInstalled =
    (SetOverlayLabelMaker([]() -> std::unique_ptr<TOverlayLabel> { return std::make_unique<TOverlayTextLabel>(); }),
     true);

}  // namespace

}  // namespace TS50
