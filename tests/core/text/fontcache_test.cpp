#include "core/text/fontcache.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/defaultfont.h"
#include "core/text/vecfont.h"
#include "tests/core/text/texttestfont.h"

namespace TS50::testing {
namespace {

using FontLookup = TextTest;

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
    ClearFontCache();
    RegisterMemoryFile(kDefaultFontFile, TestFontImage().data(), static_cast<std::uint32_t>(TestFontImage().size()));
    EXPECT_FLOAT_EQ(GetFont("fonts/nothing.mvec")->GetAscent(), 80.0f);
    RegisterMemoryFile(kDefaultFontFile, nullptr, 0);
}

TEST_F(FontLookup, AMissingFaceIsLookedForAgainOnceForgotten) {
    EXPECT_EQ(GetFont("fonts/later.mvec")->GetGlyphCount(), kBuiltInGlyphs);
    RegisterMemoryFile("fonts/later.mvec", TestFontImage().data(), static_cast<std::uint32_t>(TestFontImage().size()));
    EXPECT_EQ(GetFont("fonts/later.mvec")->GetGlyphCount(), kBuiltInGlyphs) << "misses are remembered a while";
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
    EXPECT_FLOAT_EQ(GetFont(diskName, TAssetNameSource::kEngine)->GetAscent(), 80.0f);
}

}  // namespace
}  // namespace TS50::testing
