/*
 * Looks fonts up by name and tells which one came back by its glyph count, its ascent (80 for the
 * test font) or its address. Memory files stand for the asset tree: a test registers an image,
 * asks GetFont directly or lays out markup through RunFonts, and compares the two. The cache
 * outlives a single lookup, so a test that changes the file behind a name must clear the cache or
 * forget the misses before asking again.
 */
#include "core/text/fontcache.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/text/defaultfont.h"
#include "core/text/textgraphic.h"
#include "core/text/vecfont.h"
#include "tests/core/text/texttestfont.h"

namespace TS50::testing {
namespace {

using FontLookup = TextTest;

// Counted from the embedded bytes without going through GetFont, so the lookups are measured
// against a value they had no part in.
const int kBuiltInGlyphs =
    TVtMiniVecFont(std::vector<std::uint8_t>(kDefaultFontData, kDefaultFontData + kDefaultFontSize)).GetGlyphCount();

TEST_F(FontLookup, DefaultNameIsTheBuiltInFontAndIsKept) {
    TVtMiniVecFont* font = GetFont(kDefaultFontName);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetGlyphCount(), kBuiltInGlyphs);
    EXPECT_EQ(GetFont(kDefaultFontName), font);
}

TEST_F(FontLookup, NamedFontFileIsRead) {
    TVtMiniVecFont* font = GetFont(kTestFont);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetAscent(), 80.0f);
    EXPECT_EQ(GetFont(kTestFont), font);
}

TEST_F(FontLookup, MissingFaceFallsBackToTheAssetDefaultThenTheBuiltInFont) {
    EXPECT_EQ(GetFont("fonts/nothing.mvec")->GetGlyphCount(), kBuiltInGlyphs);
    // The name above is now remembered as the built-in font; without clearing, the default file
    // registered next would not be looked at.
    ClearFontCache();
    RegisterMemoryFile(kDefaultFontFile, TestFontImage().data(), static_cast<std::uint32_t>(TestFontImage().size()));
    EXPECT_FLOAT_EQ(GetFont("fonts/nothing.mvec")->GetAscent(), 80.0f);
    RegisterMemoryFile(kDefaultFontFile, nullptr, 0);
}

TEST_F(FontLookup, AMissingFaceIsLookedForAgainOnceForgotten) {
    EXPECT_EQ(GetFont("fonts/later.mvec")->GetGlyphCount(), kBuiltInGlyphs);
    RegisterMemoryFile("fonts/later.mvec", TestFontImage().data(), static_cast<std::uint32_t>(TestFontImage().size()));
    EXPECT_EQ(GetFont("fonts/later.mvec")->GetGlyphCount(), kBuiltInGlyphs) << "misses are remembered a while";
    // Drops the remembered miss, so the next lookup goes back to the file table and finds the
    // image registered above.
    ForgetMissingFonts();
    EXPECT_FLOAT_EQ(GetFont("fonts/later.mvec")->GetAscent(), 80.0f);
    RegisterMemoryFile("fonts/later.mvec", nullptr, 0);
}

TEST_F(FontLookup, NamesFromTextStayInsideTheAssetTree) {
    const std::string path = root_ + "/outside.mvec";
    Write("outside.mvec", std::string(TestFontImage().begin(), TestFontImage().end()));
    const TString diskName = TString("::") + TString(path.c_str());
    EXPECT_EQ(GetFont(diskName, TAssetNameSource::kData)->GetGlyphCount(), kBuiltInGlyphs);
    EXPECT_TRUE(file_test::LogContains("fonts named by text stay inside the asset tree"));
    EXPECT_EQ(GetFont("../outside.mvec", TAssetNameSource::kData)->GetGlyphCount(), kBuiltInGlyphs);
    // The same name loads when the engine itself asks, which shows that the refusals above come
    // from the name's source and not from an unreadable file.
    EXPECT_FLOAT_EQ(GetFont(diskName, TAssetNameSource::kEngine)->GetAscent(), 80.0f);
}

// The test font's image padded to a megabyte, as a font with many glyphs would be.
const std::string& BigFontImage() {
    // Static, so the bytes are built once and stay in place while they are registered as a memory
    // file.
    static const std::string image = [] {
        std::string bytes(TestFontImage().begin(), TestFontImage().end());
        bytes.resize(1u << 20, '\0');
        return bytes;
    }();
    return image;
}

// The fonts the runs of a text laid out from markup draw its characters with.
std::vector<const TVtMiniVecFont*> RunFonts(const std::string& markup) {
    const TTextGraphic g(markup.c_str(), 400, 100, 0, kTestFont, 20, TColor(1, 1, 1, 1));
    std::vector<const TVtMiniVecFont*> fonts;
    for (const auto& line : g.GetLines())
        for (const TTextRun& run : line->runs) {
            EXPECT_TRUE(std::isfinite(run.scale)) << markup;
            // A run whose end lies before its start draws nothing, such as the one in front of a
            // leading tag. Left in, it would add the base font to the list.
            if (run.end >= run.start) fonts.push_back(run.font);
        }
    return fonts;
}

TEST_F(FontLookup, EverySpellingOfAFontFileSharesOneFont) {
    RegisterMemoryFile("fonts/big.mvec", BigFontImage().data(), static_cast<std::uint32_t>(BigFontImage().size()));
    std::string spelling = "fonts/big.mvec";
    const TVtMiniVecFont* first = GetFont(spelling.c_str(), TAssetNameSource::kData);
    // Bit k % 9 of the round decides the case of letter k. Round 5 has bits 0 and 2 set, so
    // letters 0, 2 and 11 are raised: "FoNts/big.mVec".
    for (int i = 0; i < 400; ++i) {
        // Each round upper-cases a different set of letters.
        for (std::size_t k = 0; k < spelling.size(); ++k)
            spelling[k] = (i >> (k % 9)) & 1 ? static_cast<char>(std::toupper(spelling[k]))
                                             : static_cast<char>(std::tolower(spelling[k]));
        const std::vector<const TVtMiniVecFont*> fonts = RunFonts("<font face=\"" + spelling + "\">abc</font>");
        ASSERT_EQ(fonts.size(), 1u);
        // Compares addresses, since a second copy of the same image would have equal metrics. It
        // stops at the first spelling that differs.
        ASSERT_EQ(fonts[0], first) << spelling;
    }
    EXPECT_FLOAT_EQ(first->GetAscent(), 80.0f);
    RegisterMemoryFile("fonts/big.mvec", nullptr, 0);
}

TEST_F(FontLookup, AFileThatIsNoFontIsNotKeptAndTextInItStillLaysOut) {
    const std::string picture(1u << 20, 'P');
    // The right tag, then a glyph count of 65535. Records of 18 bytes after a 12-byte header would
    // need 1179642 bytes, and the file has 106. The explicit length 6 keeps the literal's
    // terminator out.
    const std::string badFont = std::string("MVC4\xFF\xFF", 6) + std::string(100, '\0');
    RegisterMemoryFile("pictures/photo.png", picture.data(), static_cast<std::uint32_t>(picture.size()));
    RegisterMemoryFile("fonts/broken.mvec", badFont.data(), static_cast<std::uint32_t>(badFont.size()));
    const TVtMiniVecFont* fallback = GetFont(kDefaultFontFile);
    for (const char* face : {"pictures/photo.png", "fonts/broken.mvec"}) {
        SCOPED_TRACE(face);
        EXPECT_EQ(GetFont(face, TAssetNameSource::kData), fallback);
        const std::vector<const TVtMiniVecFont*> fonts = RunFonts(std::string("<font face=\"") + face + "\">abc");
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0], fallback);
    }
    EXPECT_TRUE(file_test::LogContains("Font pictures/photo.png refused: it is not a vector font."));
    EXPECT_TRUE(file_test::LogContains("Font fonts/broken.mvec refused: it holds no usable glyphs."));
    RegisterMemoryFile("pictures/photo.png", nullptr, 0);
    RegisterMemoryFile("fonts/broken.mvec", nullptr, 0);
}

TEST_F(FontLookup, TheCacheKeepsABoundedNumberAndSizeOfFonts) {
    // Each name its own copy of the bytes: names of one block are one file.
    std::vector<std::string> names;
    std::vector<std::string> images(kMaxCachedFonts + 1, std::string(TestFontImage().begin(), TestFontImage().end()));
    for (std::size_t i = 0; i <= kMaxCachedFonts; ++i) {
        names.push_back("fonts/many" + std::to_string(i) + ".mvec");
        RegisterMemoryFile(names[i].c_str(), images[i].data(), static_cast<std::uint32_t>(images[i].size()));
    }
    // The default file is missing: the built-in font takes a place, and the names past the bound share it.
    std::set<const TVtMiniVecFont*> distinct = {GetFont(kDefaultFontName)};
    // With N = kMaxCachedFonts, the built-in font and the first N - 1 names fill the cache. The
    // last two of the N + 1 names get the built-in font, so N distinct addresses remain.
    for (const std::string& name : names) distinct.insert(GetFont(name.c_str()));
    EXPECT_EQ(distinct.size(), kMaxCachedFonts);
    EXPECT_EQ(GetFont(names.back().c_str()), GetFont(kDefaultFontName));
    EXPECT_TRUE(file_test::LogContains("Font " + names.back() + " refused: the font cache has no room"));
    for (const std::string& name : names) RegisterMemoryFile(name.c_str(), nullptr, 0);

    // Empties the full cache, so the refusal that follows can come from the size and not from the
    // number of fonts.
    ClearFontCache();
    std::string huge(TestFontImage().begin(), TestFontImage().end());
    // One byte past the bound. Zero padding does not spoil a font, as the megabyte image shows, so
    // its size is the reason it is refused.
    huge.resize(kMaxCachedFontBytes + 1, '\0');
    RegisterMemoryFile("fonts/huge.mvec", huge.data(), static_cast<std::uint32_t>(huge.size()));
    EXPECT_EQ(GetFont("fonts/huge.mvec"), GetFont(kDefaultFontName));
    EXPECT_TRUE(file_test::LogContains("Font fonts/huge.mvec refused: the font cache has no room"));
    RegisterMemoryFile("fonts/huge.mvec", nullptr, 0);
}

// A closed zigzag of the given number of line segments, its points alternating between two heights.
std::vector<std::uint8_t> ZigzagOutline(int segments) {
    std::vector<std::pair<float, float>> points;
    // x runs from 0 to 19.9 and starts over, which keeps any number of points inside the glyph's
    // 20-unit box. PolygonOutline adds the line back to the first point, so n points give n
    // segments.
    for (int i = 0; i < segments; ++i) points.push_back({static_cast<float>(i % 200) * 0.1f, i % 2 ? -60.0f : 0.0f});
    return PolygonOutline(points);
}

// The rasteriser's work grows with the square of a glyph's segments, so a font is refused when it is read if one
// outline has more than it is meant to scan; text in that face is drawn in the default font.
TEST_F(FontLookup, AFontWithAnOutlineOfTooManySegmentsIsRefused) {
    // The bound itself must still be accepted. The refused outline of 32000 segments takes 8 + 5 *
    // 32000 = 160008 bytes.
    const struct {
        int segments;
        bool kept;
    } cases[] = {{TVtMiniVecFont::kMaxOutlineSegments, true}, {32000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.segments);
        // Both cases use one file name; a font kept from the first would answer for the second.
        ClearFontCache();
        const std::vector<std::uint8_t> image =
            BuildMvec({BoxGlyph('W', 0, -80, 20, 0, 20), {'a', 0, 20, -60, 0, 20, ZigzagOutline(c.segments)}});
        RegisterMemoryFile("fonts/spiky.mvec", image.data(), static_cast<std::uint32_t>(image.size()));
        const std::vector<const TVtMiniVecFont*> fonts = RunFonts("<font face=\"fonts/spiky.mvec\">a");
        ASSERT_EQ(fonts.size(), 1u);
        EXPECT_EQ(fonts[0] == GetFont(kDefaultFontFile), !c.kept);
        // A kept font has the W and the a. One bad outline refuses the whole font, its sound W
        // included.
        EXPECT_EQ(fonts[0]->GetGlyphCount(), c.kept ? 2 : kBuiltInGlyphs);
        RegisterMemoryFile("fonts/spiky.mvec", nullptr, 0);
    }
    EXPECT_TRUE(file_test::LogContains("the outline of glyph U+0061"));
    EXPECT_TRUE(file_test::LogContains("has too many segments"));
}

}  // namespace
}  // namespace TS50::testing
