#pragma once

#include <cstdint>
#include <vector>

#include "core/file/filenames.h"
#include "core/text/fontcache.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/core/text/mvecbuilder.h"

namespace TS50::testing {

// A font with round numbers: ascent 80 and descent 20 font units, so at size 25 one unit is 0.8 quarter pixels
// and every letter's advance of 20 units is 4 pixels. Letters are boxes 16 units wide; 'g' reaches the descent;
// the soft hyphen is 10 units wide. It has no 'Z', so a 'Z' falls back to the default font.
inline const std::vector<std::uint8_t>& TestFontImage() {
    static const std::vector<std::uint8_t> image = [] {
        std::vector<TestGlyph> glyphs;
        glyphs.push_back({' ', 0, 0, 0, 0, 20, {}});
        glyphs.push_back(BoxGlyph('-', 0, -30, 10, -25, 10));
        glyphs.push_back(BoxGlyph('W', 0, -80, 20, 0, 20));
        for (char32_t c = 'a'; c <= 'z'; ++c) glyphs.push_back(BoxGlyph(c, 0, -60, 16, c == 'g' ? 20.0f : 0.0f, 20));
        glyphs.push_back(BoxGlyph(0xAD, 0, -30, 10, -25, 10));
        return BuildMvec(glyphs);
    }();
    return image;
}

constexpr const char* kTestFont = "fonts/test.mvec";

// The file layer of FileLayerTest with the test font registered and an empty font cache.
class TextTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        ClearFontCache();
        RegisterMemoryFile(kTestFont, TestFontImage().data(), static_cast<std::uint32_t>(TestFontImage().size()));
    }
    void TearDown() override {
        ClearFontCache();
        FileLayerTest::TearDown();
    }
};

}  // namespace TS50::testing
