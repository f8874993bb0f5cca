#include <cstdint>
#include <memory>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/text/textgraphic.h"
#include "tests/core/text/texttestfont.h"

// Marked-up text from the fuzzer's bytes laid out, hit-tested and hovered, then laid out again at another size and
// rotation. The first four bytes choose the box width, the alignment flags, rotation and the two font sizes; the
// rest is the text. Its font lacks some letters, so the default font's fallback is fuzzed too. Nothing is drawn:
// rasterising the glyphs took most of a run and is vec_font's to fuzz. Seeds and a tag dictionary: fuzz_seeds,
// fuzz/text_markup.dict.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool ready = [] {
        InitDebugLog(nullptr);
        const auto& font = TS50::testing::TestFontImage();
        RegisterMemoryFile(TS50::testing::kTestFont, font.data(), static_cast<std::uint32_t>(font.size()));
        return true;
    }();
    (void)ready;
    if (size < 4) return 0;
    const int boxWidth = data[0] * 2;
    const int flags = data[1] & 31;
    const float degrees = static_cast<float>(data[1] >> 5) * 45.0f;
    const int firstSize = data[2] % 96;
    const int secondSize = data[3] % 96;
    const TString text(reinterpret_cast<const char*>(data + 4), static_cast<std::int32_t>(size - 4));

    TTextGraphic graphic(text, boxWidth, 60, flags, TS50::testing::kTestFont, firstSize,
                         TColor(1.0f, 1.0f, 1.0f, 1.0f));
    for (int y = 0; y < 64; y += 21) {
        for (int x = -8; x < 200; x += 53) {
            const TTextPoint point{x, y};
            graphic.GetLinkAt(point);
            graphic.UpdateHoverLink(&point);
        }
    }
    graphic.UpdateHoverLink(nullptr);
    graphic.GetBounds(0.5f);
    graphic.GetLastPageFirstLine(1.0f);

    graphic.SetFontSize(secondSize);
    graphic.SetRotation(degrees, boxWidth / 2, 30);
    graphic.SetLineSpacing(static_cast<int>(data[0]) - 128);
    graphic.firstVisibleLine = 0.5f;
    graphic.GetBounds(1.0f);
    return 0;
}
