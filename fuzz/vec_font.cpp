#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/debuglog.h"
#include "core/text/vecdraw.h"
#include "core/text/vecfont.h"
#include "tests/core/text/pixeltexture.h"

// An ".mvec" font image from the fuzzer's bytes, checked, measured and its glyphs rasterised into a memory texture.
// The first eight bytes set the rasteriser: both scales, the two stroke widths, italics and the texture modes, the
// rotation, the sub-pixel phase and the first glyph drawn; the rest is the image. Seeds: fuzz_seeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool logOff = (InitDebugLog(nullptr), true);
    (void)logOff;
    constexpr std::size_t kOptions = 8;
    if (size < kOptions) return 0;
    const std::uint8_t* option = data;
    TVtMiniVecFont font(std::vector<std::uint8_t>(data + kOptions, data + size));
    font.GetAscent();
    font.GetPadding(true);
    font.GetPadding(false);
    if (font.GetGlyphCount() == 0) return 0;

    TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
    draw->xScale = static_cast<float>(option[0] + 1) / 32.0f;
    draw->yScale = static_cast<float>(option[1] + 1) / 32.0f;
    draw->strokeWidth[0] = static_cast<float>(option[2]) / 16.0f;
    draw->strokeWidth[1] = option[2] != 0 ? static_cast<float>(option[3]) / 16.0f : 0.0f;
    draw->italic = (option[4] & 1) != 0;
    draw->replacePixels = (option[4] & 2) != 0;
    draw->accumulateAlpha = (option[4] & 4) != 0;
    const float angle = static_cast<float>(option[5]) * 6.2831853f / 256.0f;
    draw->rotCos = std::cos(angle);
    draw->rotSin = std::sin(angle);
    draw->SetColor(1, TColor(1.0f, 0.5f, 0.25f, 1.0f), 1.0f);
    draw->SetColor(255, TColor(0.0f, 0.0f, 0.0f, 1.0f), 1.0f);
    draw->SetColor(254, TColor(0.0f, 0.0f, 1.0f, 1.0f), 0.5f);

    auto target = std::make_shared<testing::PixelTexture>(64, 64);
    draw->Begin(20.0f, 44.0f, target);
    const int first = option[7] % font.GetGlyphCount();
    for (int i = 0, index = first; i < 3 && index < font.GetGlyphCount(); ++i, ++index) {
        font.GetFitScale(index);
        font.GetAdvance(index);
        font.GetLeft(index);
        font.GetRight(index);
        font.GetTop(index);
        font.GetBottom(index);
        draw->DrawGlyph(font.GetOutline(index), (option[6] & 3) + i * 8, (option[6] >> 2) & 3);
    }
    draw->End();
    // Outlines live as long as their font; the glyph cache keys on them.
    draw->ClearGlyphCache();
    return 0;
}
